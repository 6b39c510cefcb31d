#include "controller/report_worker_state.h"

#include "controller/interface_texts.h"
#include "controller/status_format.h"
#include "handoff/worker_state.h"

namespace veltrax {
namespace {

enum class Arg { Percent, Count, Seconds };

struct StatusText {
  const char16_t* format;
  int arg_count;
  Arg args[3];
};

StatusText Plain(const char16_t* text) { return {text, 0, {}}; }

StatusText SuccessText(ReportKind kind, bool kilobytes) {
  switch (kind) {
    case ReportKind::Send:
      return {texts::kSendDone, 2, {Arg::Count, Arg::Seconds}};
    case ReportKind::SendOrDelete:
      return {texts::kSendDeleteDone, 2, {Arg::Count, Arg::Seconds}};
    case ReportKind::Receive:
      return {kilobytes ? texts::kRecvDoneKb : texts::kRecvDone, 2, {Arg::Count, Arg::Seconds}};
    case ReportKind::Delete:
      return {texts::kDeleteDone, 1, {Arg::Seconds}};
  }
  return Plain(texts::kUnknownError);
}

StatusText ProgressText(ReportKind kind, bool kilobytes) {
  switch (kind) {
    case ReportKind::Send:
      return {texts::kSending, 3, {Arg::Percent, Arg::Count, Arg::Seconds}};
    case ReportKind::SendOrDelete:
      return {texts::kSendDeleting, 3, {Arg::Percent, Arg::Count, Arg::Seconds}};
    case ReportKind::Receive:
      return {kilobytes ? texts::kReceivingKb : texts::kReceiving, 2, {Arg::Count, Arg::Seconds}};
    case ReportKind::Delete:
      return {texts::kDeleting, 2, {Arg::Count, Arg::Seconds}};
  }
  return Plain(texts::kUnknownError);
}

StatusText TextFor(ReportKind kind, WorkerState state, bool blocks) {
  const bool kilobytes = kind == ReportKind::Receive && blocks;
  switch (state) {
    case WorkerState::Done:
      return SuccessText(kind, kilobytes);
    case WorkerState::Connecting:
      return Plain(texts::kConnecting);
    case WorkerState::Transferring:
      return ProgressText(kind, kilobytes);
    case WorkerState::FileOpenError:
      return Plain(texts::kFileOpenError);
    case WorkerState::ConnectError:
      return Plain(texts::kConnectError);
    case WorkerState::TransferFailed:
      return Plain(FailedText(kind));
    case WorkerState::HostLookupFailed:
      return Plain(texts::kHostLookupFailed);
    case WorkerState::NotRegistered:
      return Plain(texts::kNotRegistered);
    case WorkerState::WrongPassword:
      return Plain(texts::kWrongPassword);
    case WorkerState::Timeout:
      return Plain(texts::kTimeout);
    case WorkerState::CommError:
      return Plain(texts::kCommError);
    case WorkerState::UserStopped:
      return Plain(texts::kUserStopped);
    default:
      return Plain(texts::kUnknownError);
  }
}

int32_t ArgValue(Arg arg, int32_t progress, int32_t count, uint32_t seconds) {
  switch (arg) {
    case Arg::Percent:
      return progress / 10;  // per-mille, truncated toward zero
    case Arg::Count:
      return count;
    case Arg::Seconds:
      return static_cast<int32_t>(seconds);
  }
  return 0;
}

std::u16string FormatText(const StatusText& text, const std::u16string& format, int32_t progress,
                          int32_t count, uint32_t seconds) {
  int32_t v[3] = {0, 0, 0};
  for (int i = 0; i < text.arg_count; ++i) v[i] = ArgValue(text.args[i], progress, count, seconds);
  switch (text.arg_count) {
    case 0:
      return FormatStatus(format, {});
    case 1:
      return FormatStatus(format, {v[0]});
    case 2:
      return FormatStatus(format, {v[0], v[1]});
    default:
      return FormatStatus(format, {v[0], v[1], v[2]});
  }
}

}  // namespace

const char16_t* FailedText(ReportKind kind) {
  switch (kind) {
    case ReportKind::Send:
      return texts::kSendFailed;
    case ReportKind::Receive:
      return texts::kRecvFailed;
    case ReportKind::SendOrDelete:
    case ReportKind::Delete:
      return texts::kDeleteFailed;
  }
  return texts::kUnknownError;
}

std::u16string ReportText(ReportKind kind, WorkerState state, int32_t progress, int32_t count,
                          uint32_t seconds, bool blocks, Language& language) {
  const StatusText text = TextFor(kind, state, blocks);
  // The translation is the format: it may carry other placeholders than the
  // source, which the formatter takes safely.
  return FormatText(text, language.Translate(text.format), progress, count, seconds);
}

}  // namespace veltrax
