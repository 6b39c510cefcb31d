/* Veltrax: data-table exchange with networked label scales.
 *
 * The whole interface is these twelve functions. Texts are NUL-terminated
 * 8-bit strings in the system code page; numbers are 32-bit signed integers.
 * On 32-bit Windows every function uses the stdcall convention and is exported
 * by its undecorated name with the ordinal noted beside it.
 *
 * Call them from the host's main thread, one call at a time: a transfer call
 * runs a modal progress dialog on the calling thread and returns when the job
 * is over. */
#ifndef VELTRAX_H
#define VELTRAX_H

/* The library's version. The Linux library's soname is libveltrax.so.MAJOR:
 * a new major version is one a host built against the old header must not load. */
#define VELTRAX_VERSION_MAJOR 0
#define VELTRAX_VERSION_MINOR 1
#define VELTRAX_VERSION_PATCH 0

#if defined(_WIN32)
#define VELTRAX_CALL __stdcall
#define VELTRAX_API
#elif defined(VELTRAX_BUILDING_LIBRARY)
#define VELTRAX_CALL
#define VELTRAX_API __attribute__((visibility("default")))
#else
#define VELTRAX_CALL
#define VELTRAX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* 1: shows "a=%d,b=%d,a+b=%d,%s" in a message box; returns 0. */
VELTRAX_API int VELTRAX_CALL TestCallFun(int a, int b, const char* text);
/* 2: shows the empty progress dialog, which closes itself about 2.5 s later. */
VELTRAX_API void VELTRAX_CALL TestShowForm(void);
/* 3: receives table DataType (records FromNo..ToNo, 0 and 0 for all) from one scale into
 * DestFileName. */
VELTRAX_API int VELTRAX_CALL RecvDataFromScale(int ScaleNo, int DataType, int FromNo, int ToNo,
                                               const char* DestFileName);
/* 4: sends the host data file (DataFormat 0) or prebuilt frame file (1) to the listed scales. */
VELTRAX_API int VELTRAX_CALL SendDataToScale(const char* ScaleNoList, int DataType,
                                             const char* DataFileName, int DataFormat);
/* 5: deletes records FromNo..ToNo (0 and 0 for the whole table) on the listed scales. */
VELTRAX_API int VELTRAX_CALL DeleteDataFromScale(const char* ScaleNoList, int DataType, int FromNo,
                                                 int ToNo);
/* 6 to 8: show their arguments in message boxes, then run the transfer function. */
VELTRAX_API int VELTRAX_CALL RecvDataFromScale_Test(int ScaleNo, int DataType, int FromNo, int ToNo,
                                                    const char* DestFileName);
VELTRAX_API int VELTRAX_CALL SendDataToScale_Test(const char* ScaleNoList, int DataType,
                                                  const char* DataFileName, int DataFormat);
VELTRAX_API int VELTRAX_CALL DeleteDataFromScale_Test(const char* ScaleNoList, int DataType,
                                                      int FromNo, int ToNo);
/* 9 and 10: hide or show the progress dialog of later calls (shown at load). */
VELTRAX_API void VELTRAX_CALL DoNotShowTransferDialog(void);
VELTRAX_API void VELTRAX_CALL ShowTransferDialog(void);
/* 11: the folder of ScaleAddress.ini and the other settings files; empty for the host's folder. */
VELTRAX_API void VELTRAX_CALL SetApplicationPath(const char* path);
/* 12: as SendDataToScale; a non-zero DeleteFlag runs the job as a delete of the sent records. */
VELTRAX_API int VELTRAX_CALL SendOrDeleteDataToScale(const char* ScaleNoList, int DataType,
                                                     const char* DataFileName, int DataFormat,
                                                     int DeleteFlag);

/* Result codes of the transfer functions. */
#define VELTRAX_OK 0
#define VELTRAX_FAILED (-1)
#define VELTRAX_BAD_FORMAT (-2)
#define VELTRAX_NO_FILE_OR_TABLE (-3)
#define VELTRAX_NO_CONVERTER_OR_RANGE (-4)
#define VELTRAX_NOTHING_CONVERTED (-5)
#define VELTRAX_STOPPED 99

#ifdef __cplusplus
}
#endif

#endif /* VELTRAX_H */
