-- The suppliers a user may see in the centre: shared ones, his own, those naming him or one of
-- his roles among their allowed users and roles, and those owned by people of the departments
-- he manages. The centre's lists, bulk actions and exports all read through this statement.
SELECT * FROM Cust_Supplier
WHERE bDeleted = 0
  AND (bShare = 1
       OR vOwner = '[%UserName%]'
       OR charindex(',[%UserName%],', vAllowedUsers) > 0
       OR dbo.intersectstr(vAllowedGroups, '[%Group%]') > 0
       OR dbo.DepControl(vOwner, '[%UserName%]') > 0)
