-- The people of the user's department.
select vName as 姓名, vPosition as 职务, vMobile as 手机
  from Sys_SystemUser where vDepartment = @vDep order by vUserName
