// The fields 13 to 45 of an item (table 1207) host line, which both layouts
// share: flags, bytes, integers, dates and the choice, each value distinct
// from its neighbours so that a shifted field shows. Plain C++ with no
// library header, for the in-process tests and the Windows host program.
#pragma once

#include <cstddef>

namespace veltrax::testing {

inline constexpr const char* kItemFields13To45[] = {"13",
                                                    "14",
                                                    "15",
                                                    "16",
                                                    "17",
                                                    "18",
                                                    "19",
                                                    "20",
                                                    "-21",
                                                    "22",
                                                    "ab",
                                                    "0",
                                                    "1",
                                                    "26",
                                                    "2030-01-02 03:04:05",
                                                    "1",
                                                    "1",
                                                    "-30",
                                                    "2031-02-03",
                                                    "0",
                                                    "0",
                                                    "34",
                                                    "2032-03-04 05:06:07",
                                                    "36",
                                                    "37",
                                                    "2033-01-01",
                                                    "2034-12-31 23:59:59",
                                                    "40.4",
                                                    "1",
                                                    "0",
                                                    "1",
                                                    "0",
                                                    "2"};
static_assert(sizeof kItemFields13To45 / sizeof kItemFields13To45[0] == 45 - 13 + 1);

}  // namespace veltrax::testing
