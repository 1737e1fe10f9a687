-- The user's own customers.
select vCustomerName as 客户名称, vCustomerKind as 类别, vCity as 城市, vTel as 电话
  from Cust_Customer where vOwner = @user order by vCustomerName
