/* A straightforward converter of item lines (table 1207, standard layout,
 * the sell-by-date forcing on, two decimals) into a frame file, written from
 * the host file and frame descriptions alone. The bench runs it beside the
 * library's converter on the same file and checks both give the same bytes. */
#ifndef VELTRAX_BENCH_ITEM_CONVERTER_H
#define VELTRAX_BENCH_ITEM_CONVERTER_H

#ifdef __cplusplus
extern "C" {
#endif

/* Frames written, or -1 when a file does not open. code_set names the
 * 8-bit code page for iconv. */
int ReferenceConvertItems(const char* host_path, const char* frame_path, const char* code_set);

#ifdef __cplusplus
}
#endif

#endif
