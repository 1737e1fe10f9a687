-- The messages waiting for the user, newest first.
select vSender as 发送人, vMessage as 内容
  from Msg_Message where vReceiver = @user and bComplete = 0 order by iNo desc
