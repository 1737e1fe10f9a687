-- The user's follow-up records, newest first.
select dDate as 日期, vCustomerName as 客户, vTopic as 主题
  from Cust_Record where vOwner = @user order by dDate desc
