/* Reference item converter: read a line, split it at commas, convert each
 * field, pack seven records per frame. See item_converter.h. */
#include "item_converter.h"

#include <iconv.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* A full frame takes 15 header bytes, 7 * 180 = 1260 record bytes and 2 CRC bytes, 1277 in all,
   which fits the 1500-byte block. */
enum { kRecordSize = 180, kPerFrame = 7, kBlock = 1500, kMaxFields = 64, kMaxUnits = 4096 };

/* Field n, counted from 1, covers units starts[n - 1] up to but not including ends[n - 1]. */
typedef struct {
  uint16_t units[kMaxUnits]; /* the line as units: bytes or UTF-16 */
  int count;
  int wide;
  int starts[kMaxFields];
  int ends[kMaxFields];
  int fields;
} Line;

/* Set by ReferenceConvertItems for the length of one call and read by the codecs, so two
   conversions must not run at the same time. */
static iconv_t to_wide, to_narrow;
/* Taken once per conversion, so all lines are measured against the same day. */
static int today_y, today_m, today_d, now_h, now_n, now_s;

static void put16(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

static void put32(uint8_t* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

/* The field trimmed of codes 0..32, as ASCII text (other units become 0x80). */
static void field_ascii(const Line* line, int n, char* out, size_t size) {
  int b, e, k = 0;
  out[0] = 0;
  /* A field past the end of the line reads as empty text. */
  if (n > line->fields) return;
  b = line->starts[n - 1];
  e = line->ends[n - 1];
  while (b < e && line->units[b] <= 32) b++;
  while (e > b && line->units[e - 1] <= 32) e--;
  /* Leaves room for the terminator; a 64-byte buffer keeps at most 63 characters. */
  for (; b < e && k + 1 < (int)size; b++)
    out[k++] = line->units[b] < 0x80 ? (char)line->units[b] : (char)0x80;
  out[k] = 0;
}

static int parse_int64(const char* s, int64_t* v) {
  char* end;
  if (*s == 0 || (s[0] != '-' && s[0] != '+' && (s[0] < '0' || s[0] > '9'))) return 0;
  *v = strtoll(s, &end, 10);
  /* The whole text must be a number: "12a" and a lone "+" are refused. */
  return *end == 0 && end != s;
}

static uint32_t int_codec(const Line* l, int n) {
  char t[64];
  int64_t v;
  field_ascii(l, n, t, sizeof t);
  /* Keeps the low 32 bits, so -1 becomes 0xFFFFFFFF. Text that is no integer gives 0. */
  return parse_int64(t, &v) ? (uint32_t)v : 0;
}

static uint32_t decimal_codec(const Line* l, int n) {
  char t[64];
  char* end;
  double v;
  field_ascii(l, n, t, sizeof t);
  if (t[0] == 0) return 0;
  v = strtod(t, &end);
  if (*end != 0) return 0;
  /* Hundredths, rounded up unless the excess is within 0.005: 19.99 gives 1999 and 19.991 gives
     2000. */
  return (uint32_t)(int64_t)ceil(v * 100.0 - 0.005);
}

static void date_codec(const Line* l, int n, uint8_t* out) {
  char t[64];
  int y = today_y, m = today_m, d = today_d, h = now_h, mi = now_n, s = now_s;
  field_ascii(l, n, t, sizeof t);
  if (t[0] != 0) {
    int yy, mm, dd, hh = 0, nn = 0, ss = 0;
    /* The three date parts suffice; without a time the clock part is 00:00:00. Empty or unreadable
       text keeps the current date and time. */
    if (sscanf(t, "%4d-%2d-%2d %2d:%2d:%2d", &yy, &mm, &dd, &hh, &nn, &ss) >= 3)
      y = yy, m = mm, d = dd, h = hh, mi = nn, s = ss;
  }
  /* Compares days as numbers such as 20360601. An earlier day becomes today at midnight, while an
     earlier time today is left as it is. */
  if (y * 10000 + m * 100 + d < today_y * 10000 + today_m * 100 + today_d)
    y = today_y, m = today_m, d = today_d, h = mi = s = 0;
  out[0] = (uint8_t)(y % 100), out[1] = (uint8_t)m, out[2] = (uint8_t)d;
  out[3] = (uint8_t)h, out[4] = (uint8_t)mi, out[5] = (uint8_t)s;
}

/* Trimmed field text as UTF-16 units, cut to max units. */
static int field_wide(const Line* l, int n, uint16_t* out, int max) {
  int b, e, k = 0;
  if (n > l->fields) return 0;
  b = l->starts[n - 1], e = l->ends[n - 1];
  while (b < e && l->units[b] <= 32) b++;
  while (e > b && l->units[e - 1] <= 32) e--;
  if (l->wide) {
    for (; b < e && k < max; b++) out[k++] = l->units[b];
    return k;
  } else {
    char in[kMaxUnits], wide[2 * kMaxUnits];
    char *src = in, *dst = wide;
    size_t in_left = (size_t)(e - b), out_left = sizeof wide;
    for (int i = b; i < e; i++) in[i - b] = (char)l->units[i];
    /* Resets the converter, so state left by the previous field cannot affect this one. */
    iconv(to_wide, NULL, NULL, NULL, NULL);
    iconv(to_wide, &src, &in_left, &dst, &out_left);
    /* Reads only up to dst, so when iconv stops at an invalid byte the text before it is kept. */
    for (char* p = wide; p + 1 < dst && k < max; p += 2)
      out[k++] = (uint8_t)p[0] | (uint8_t)p[1] << 8;
    return k;
  }
}

static void store_wide(const Line* l, int n, uint8_t* at, int bytes) {
  uint16_t u[kMaxUnits];
  /* 56 bytes hold 28 units. A shorter text leaves the remaining bytes as the caller cleared them. */
  int k = field_wide(l, n, u, bytes / 2);
  for (int i = 0; i < k; i++) put16(at + 2 * i, u[i]);
}

static void store_narrow(const Line* l, int n, uint8_t* at, int bytes) {
  uint16_t u[kMaxUnits];
  int k;
  if (!l->wide) {
    int b = l->starts[n - 1], e = l->ends[n - 1], i = 0;
    if (n > l->fields) return;
    while (b < e && l->units[b] <= 32) b++;
    while (e > b && l->units[e - 1] <= 32) e--;
    /* An 8-bit line is already in the target code page, so its bytes are copied without
       conversion. */
    for (; b < e && i < bytes; b++) at[i++] = (uint8_t)l->units[b];
  } else {
    char in[2 * kMaxUnits], narrow[2 * kMaxUnits];
    char *src = in, *dst = narrow;
    size_t in_left, out_left = sizeof narrow;
    /* Converts the entire field first; the cut to the field's size is made on the narrow bytes
       below. */
    k = field_wide(l, n, u, kMaxUnits);
    in_left = 2 * (size_t)k;
    for (int i = 0; i < k; i++) in[2 * i] = (char)(u[i] & 0xFF), in[2 * i + 1] = (char)(u[i] >> 8);
    iconv(to_narrow, NULL, NULL, NULL, NULL);
    iconv(to_narrow, &src, &in_left, &dst, &out_left);
    memcpy(at, narrow,
           (size_t)(dst - narrow) < (size_t)bytes ? (size_t)(dst - narrow) : (size_t)bytes);
  }
}

static void split(Line* l) {
  l->fields = 0;
  l->starts[0] = 0;
  /* Stops after 63 commas, which keeps the indexes inside the arrays; anything further stays in
     the last field. */
  for (int i = 0; i < l->count && l->fields < kMaxFields - 1; i++) {
    if (l->units[i] == ',') {
      l->ends[l->fields++] = i;
      l->starts[l->fields] = i + 1;
    }
  }
  /* The last field includes the line ending, which the trimming in the field readers removes. */
  l->ends[l->fields++] = l->count;
}

/* Field numbers as the standard line places them. */
static int parse(const Line* l, uint8_t* r) {
  static const int byte_fields[7] = {8, 9, 10, 11, 12, 13, 14};
  uint16_t bits = 0;
  /* Refuses a short line before anything is written, so the caller can reuse the record slot. */
  if (l->fields < 40) return 0;
  put32(r + 0, int_codec(l, 1));
  store_narrow(l, 2, r + 4, 16);
  put32(r + 20, int_codec(l, 3));
  put32(r + 24, int_codec(l, 4));
  store_wide(l, 5, r + 28, 56);
  put32(r + 84, decimal_codec(l, 6));
  put32(r + 88, decimal_codec(l, 7));
  for (int i = 0; i < 7; i++) {
    uint32_t v = int_codec(l, byte_fields[i]);
    char t[64];
    int64_t w;
    field_ascii(l, byte_fields[i], t, sizeof t);
    /* Values outside 0..255 are stored as 0 and not wrapped: 300 gives 0, not 44. */
    r[92 + i] = parse_int64(t, &w) && w >= 0 && w <= 255 ? (uint8_t)v : 0;
  }
  put32(r + 100, int_codec(l, 15));
  put32(r + 104, int_codec(l, 16));
  put32(r + 108, int_codec(l, 17));
  store_wide(l, 18, r + 112, 8);
  /* Number and date pairs from fields 21/22, 25/26 and 29/30 go to offsets 120, 130 and 140. */
  for (int g = 0; g < 3; g++) {
    uint8_t* at = r + 120 + 10 * g;
    at[0] = 1, at[1] = 0; /* the sell-by-date forcing */
    put16(at + 2, int_codec(l, 21 + 4 * g));
    date_codec(l, 22 + 4 * g, at + 4);
  }
  put32(r + 152, int_codec(l, 31));
  put32(r + 156, int_codec(l, 32));
  date_codec(l, 33, r + 160);
  date_codec(l, 34, r + 166);
  put32(r + 172, decimal_codec(l, 35));
  for (int i = 0; i < 4; i++) {
    char t[64];
    field_ascii(l, 36 + i, t, sizeof t);
    /* Only the exact text "1" sets a bit. Fields 36 to 39 holding 1,0,1,0 give bits 5. */
    if (strcmp(t, "1") == 0) bits |= (uint16_t)(1u << i);
  }
  if (l->fields > 40) {
    char t[64];
    field_ascii(l, 40, t, sizeof t);
    /* The digit goes above the four flags: "2" adds 0x20. */
    if (t[0] >= '1' && t[0] <= '3' && t[1] == 0) bits |= (uint16_t)((t[0] - '0') << 4);
  }
  put16(r + 176, bits);
  return 1;
}

/* Bitwise CRC, high bit first, polynomial 0x1021, starting from 0; the single byte 0x01 gives
   0x1021. */
static uint16_t crc16(const uint8_t* p, size_t n) {
  uint16_t crc = 0;
  while (n--) {
    crc ^= (uint16_t)(*p++ << 8);
    for (int i = 0; i < 8; i++) crc = (uint16_t)(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

static void write_frame(FILE* out, const uint8_t* records, int count) {
  uint8_t block[kBlock];
  size_t payload = (size_t)count * kRecordSize;
  uint16_t crc;
  memset(block, 0, sizeof block);
  block[0] = 2;
  /* Seven records give 1260 + 8 = 1268; the whole frame is 9 bytes longer than this value. */
  put16(block + 1, (uint32_t)(payload + 8));
  put16(block + 3, (uint32_t)count);
  put16(block + 5, kRecordSize);
  put16(block + 8, 1207);
  put16(block + 10, 3552);
  memcpy(block + 15, records, payload);
  /* Covers the 14 header bytes after the first one, then the payload. */
  crc = crc16(block + 1, 14 + payload);
  /* High byte first, unlike the other numbers in the frame. */
  block[15 + payload] = (uint8_t)(crc >> 8);
  block[16 + payload] = (uint8_t)crc;
  /* Writes the full block even for a short frame, so frames stay at multiples of 1500 bytes. */
  fwrite(block, 1, sizeof block, out);
}

/* One line up to its line feed, as units; 0 at the end of the file. */
static int read_line(FILE* in, Line* l) {
  int c;
  l->count = 0;
  for (;;) {
    if (l->wide) {
      int lo = getc_unlocked(in), hi = lo == EOF ? EOF : getc_unlocked(in);
      /* A single byte left at the end of a UTF-16 file is dropped. */
      if (hi == EOF) break;
      c = lo | hi << 8;
    } else {
      c = getc_unlocked(in);
      if (c == EOF) break;
    }
    /* Units beyond the limit are discarded, but reading goes on to the line feed so the next line
       starts in the right place. */
    if (l->count < kMaxUnits) l->units[l->count++] = (uint16_t)c;
    if (c == '\n') return 1;
  }
  /* A last line without a line feed still counts. */
  return l->count > 0;
}

/* Returns the number of frames written, or -1 when either file cannot be opened. */
int ReferenceConvertItems(const char* host_path, const char* frame_path, const char* code_set) {
  static Line line;
  uint8_t records[kPerFrame * kRecordSize];
  int k = 0, frames = 0;
  time_t now = time(NULL);
  struct tm t;
  FILE *in = fopen(host_path, "rb"), *out;
  int a, b;
  if (in == NULL) return -1;
  out = fopen(frame_path, "wb");
  if (out == NULL) {
    fclose(in);
    return -1;
  }
  localtime_r(&now, &t);
  today_y = t.tm_year + 1900, today_m = t.tm_mon + 1, today_d = t.tm_mday;
  now_h = t.tm_hour, now_n = t.tm_min, now_s = t.tm_sec;
  to_wide = iconv_open("UTF-16LE", code_set);
  to_narrow = iconv_open(code_set, "UTF-16LE");
  a = getc(in), b = getc(in);
  line.wide = a == 0xFF && b == 0xFE;
  /* Without the FF FE mark the two bytes belong to the first line and must be read again. */
  if (!line.wide) rewind(in);
  memset(records, 0, sizeof records);
  while (read_line(in, &line)) {
    split(&line);
    /* k does not advance, so the next line takes the slot of the refused one. */
    if (!parse(&line, records + k * kRecordSize)) continue;
    if (++k == kPerFrame) {
      write_frame(out, records, k);
      frames++;
      k = 0;
      /* The text fields write only the bytes they have, so leftovers of earlier records would show
         without this. */
      memset(records, 0, sizeof records);
    }
  }
  /* 100000 records fill 14285 frames, and the last 5 go into one more. */
  if (k > 0) write_frame(out, records, k), frames++;
  iconv_close(to_wide);
  iconv_close(to_narrow);
  fclose(in);
  fclose(out);
  return frames;
}
