// The texts of the test functions' message boxes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/env.h"

namespace veltrax {

// Texts are formed from 8-bit arguments in the system code page and cut, as
// the fixed message buffers do, to limit - 1 UTF-16 units (never inside a
// surrogate pair).
std::u16string TestCallFunText(platform::Env& env, int32_t a, int32_t b, const char* text);
std::u16string SendTestText(platform::Env& env, const char* list, int32_t data_type,
                            const char* file, int32_t data_format);
std::u16string RecvTestText(platform::Env& env, int32_t scale_no, int32_t data_type,
                            int32_t from_no, int32_t to_no, const char* file);
std::u16string DeleteTestText(platform::Env& env, const char* list, int32_t data_type,
                              int32_t from_no, int32_t to_no);
// limit: the buffer of the function whose second box this is.
std::u16string CurrentPathText(const std::u16string& application_path, size_t limit);

inline constexpr size_t kMessageLimit = 512;
inline constexpr size_t kSendMessageLimit = 1024;

inline constexpr char16_t kTestCallFunCaption[] = u"Function [TestCallFun] is only for test.   ";
inline constexpr char16_t kSendTestCaption[] =
    u"Function [SendDataToScale_Test] is only for test.   ";
inline constexpr char16_t kRecvTestCaption[] =
    u"Function [RecvDataFromScale_Test] is only for test.   ";
inline constexpr char16_t kDeleteTestCaption[] =
    u"Function [DeleteDataFromScale_Test] is only for test.   ";

}  // namespace veltrax
