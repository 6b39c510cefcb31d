// Every Chinese text the dialog can show, in one place. Each passes through
// Translate before it is shown and is, unchanged, the key of its translation
// in Language.ini, so a text changed here needs its Language.ini keys
// changed with it. Placeholders are those of the status formatter: %d for a
// decimal, %% for a percent sign.
#pragma once

namespace veltrax::texts {

// Dialog frame.
inline constexpr char16_t kTitle[] = u"数据传输...";
inline constexpr char16_t kStop[] = u"中止";
inline constexpr char16_t kFinished[] = u"完成";
inline constexpr char16_t kHeadScaleNo[] = u"秤号";
inline constexpr char16_t kHeadAddress[] = u"IP地址";
inline constexpr char16_t kHeadPort[] = u"端口号";
inline constexpr char16_t kHeadStatus[] = u"状态";
inline constexpr char16_t kNoteHeading[] = u"提醒:";
inline constexpr char16_t kNoteScaleRange[] = u"1.秤号范围1-255,对应IP保存在ScaleAddress.ini中!";
inline constexpr char16_t kNoteMainThread[] =
    u"2.此DLL文件只能在主线程中调用，不支持子线程中调用！";

// Rows before their workers report.
inline constexpr char16_t kRowWaiting[] = u"初始化...";
inline constexpr char16_t kRowIgnored[] = u"忽略";
inline constexpr char16_t kRowRemote[] = u"远程";
inline constexpr char16_t kRowStarted[] = u"线程初始化...";
inline constexpr char16_t kRowBadAddress[] = u"秤地址有误!";
inline constexpr char16_t kRowBadPort[] = u"端口有误!";

// Worker states shown alike by every worker kind.
inline constexpr char16_t kConnecting[] = u"连接中...";
inline constexpr char16_t kFileOpenError[] = u"文件打开异常";
inline constexpr char16_t kConnectError[] = u"连接异常";
inline constexpr char16_t kHostLookupFailed[] = u"域名解析失败";
inline constexpr char16_t kNotRegistered[] = u"无注册信息";
inline constexpr char16_t kWrongPassword[] = u"密码错误";
inline constexpr char16_t kTimeout[] = u"超时";
inline constexpr char16_t kCommError[] = u"通讯异常";
inline constexpr char16_t kUserStopped[] = u"人为中止";
inline constexpr char16_t kUnknownError[] = u"未知错误";

// Send worker.
inline constexpr char16_t kSendDone[] = u"下发成功, %d 条(%ds)！";  // count, seconds
inline constexpr char16_t kSending[] =
    u"下发中,%d%%(已发 %d 条),%ds...";  // percent, count, seconds
inline constexpr char16_t kSendFailed[] = u"下发失败";

// Send-or-delete worker.
inline constexpr char16_t kSendDeleteDone[] = u"删除成功, %d 条(%ds)！";  // count, seconds
inline constexpr char16_t kSendDeleting[] =
    u"删除中,%d%%(已删除 %d 条),%ds...";  // percent, count, seconds

// Receive worker; the kilobyte texts are those of a table received in blocks.
inline constexpr char16_t kRecvDone[] = u"回收成功!(%d 条,%ds)";          // count, seconds
inline constexpr char16_t kRecvDoneKb[] = u"回收成功!(%dkb,%ds)";         // kilobytes, seconds
inline constexpr char16_t kReceiving[] = u"回收中,已回收 %d 条,%ds...";   // count, seconds
inline constexpr char16_t kReceivingKb[] = u"回收中,已回收 %dkb,%ds...";  // kilobytes, seconds
inline constexpr char16_t kRecvFailed[] = u"回收失败";

// Delete worker (its failure text is also the send-or-delete worker's).
inline constexpr char16_t kDeleteDone[] = u"删除成功!(%ds)";            // seconds
inline constexpr char16_t kDeleting[] = u"删除中,已删除 %d 条,%ds...";  // count, seconds
inline constexpr char16_t kDeleteFailed[] = u"删除失败";

// The whole list, for checking a translation file against it.
inline constexpr const char16_t* kAll[] = {
    kTitle,         kStop,          kFinished,      kHeadScaleNo,    kHeadAddress,
    kHeadPort,      kHeadStatus,    kNoteHeading,   kNoteScaleRange, kNoteMainThread,
    kRowWaiting,    kRowIgnored,    kRowRemote,     kRowStarted,     kRowBadAddress,
    kRowBadPort,    kConnecting,    kFileOpenError, kConnectError,   kHostLookupFailed,
    kNotRegistered, kWrongPassword, kTimeout,       kCommError,      kUserStopped,
    kUnknownError,  kSendDone,      kSending,       kSendFailed,     kSendDeleteDone,
    kSendDeleting,  kRecvDone,      kRecvDoneKb,    kReceiving,      kReceivingKb,
    kRecvFailed,    kDeleteDone,    kDeleting,      kDeleteFailed,
};

}  // namespace veltrax::texts
