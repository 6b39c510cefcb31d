#!/usr/bin/env python3
"""Writes the seed corpora in fuzz/corpus/<target>/ from examples/data and
the kinds of case the unit tests use. Run it again after a format change;
the fuzz step copies the seeds, it never writes here."""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "examples", "data")
CORPUS = os.path.join(ROOT, "fuzz", "corpus")

RECEIVED = {1204: 52, 1207: 480, 1208: 868, 1209: 1004, 1214: 1012, 1215: 8, 1216: 112,
            1217: 32, 1218: 72, 1230: 88, 1231: 260, 1992: 140, 1999: 1028}
WALK_TABLES = [1204, 1207, 1208, 1209, 1214, 1215, 1216, 1217, 1218, 1230, 1231, 1992, 1999]


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def frame(command, record_size, records, operation=0, count=None):
    count = len(records) if count is None else count
    payload = b"".join(records)
    header = struct.pack("<BHHHBHH3s", 2, len(payload) + 8, count, record_size, 0, command,
                         operation, b"\0\0\0")
    body = header + payload
    return body + struct.pack(">H", crc16(body[1:]))


def reply(command, record_size, records, status=0):
    return b"\x66" + frame(command, record_size, records, operation=status << 12)


def record(size, number, text="Item 1,two"):
    head = struct.pack("<I", number) + text.encode("gbk")[:40]
    utf16 = "品名\nline".encode("utf-16-le")
    return (head + b"\0" * 8 + utf16)[:size].ljust(size, b"\0")


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def read(name):
    with open(os.path.join(DATA, name), "rb") as f:
        return f.read()


def host_lines():
    # First byte: bit 0 PluName2Off, bit 1 SellByDateMode, bits 2-3 escape mode.
    for table in (1207, 1208, 1209, 1214, 1216):
        for encoding in ("gbk", "utf16"):
            write(f"fuzz_host_lines_{table}", f"{encoding}", b"\x02" + read(f"table_{table}.{encoding}.txt"))
    for encoding in ("gbk", "utf16"):
        write("fuzz_host_lines_1207", f"extended_{encoding}",
              b"\x03" + read(f"table_1207_extended.{encoding}.txt"))
    write("fuzz_host_lines_1209", "marks_first_case",
          b"\x0e" + "7,a[<BR>]b[<pr>]c[<br>]\r\n8,,\n".encode("gbk"))


def replies():
    for table, size in RECEIVED.items():
        write("fuzz_reply_lines", f"record_{table}", b"\0" + reply(table, size, [record(size, 3)]))
    write("fuzz_reply_lines", "item_extended", b"\1" + reply(1207, 480, [record(480, 9)]))
    write("fuzz_reply_lines", "no_records", b"\0" + reply(1207, 480, [], status=0))
    write("fuzz_reply_lines", "end_of_table", b"\0" + reply(1207, 0, [], status=1))


def inis():
    write("fuzz_ini_ansi", "lan", b"[System]\r\nPluName2Flag=0\r\n[Scale]\r\nLANMode=1\r\n"
          b"[1]\r\nIP=192.168.1.10\r\nPORT=3001\r\n[007]\r\nIP=\" 10.0.0.7 \"\r\nPORT=70000\r\n"
          b"[FixScaleList]\r\nForceSendToFixScaleList=1\r\nScaleNoList=1,7,255\r\n")
    write("fuzz_ini_ansi", "wan", "[Scale]\nLANMode=0\nPwd=密码\nScaleID=123456\n"
          "RelayHost=relay.test\n[TransLog]\nScaleNoList=1\n".encode("gbk"))
    write("fuzz_ini_ansi", "utf16", b"\xff\xfe" + "[Scale]\r\nPwd=宋体\r\n[1]\r\nRESULT=0\r\n"
          "; note\r\n[System]\r\nThirdSoftSellByDateMode=0\r\n".encode("utf-16-le"))
    with open(os.path.join(ROOT, "examples", "Language.ini"), "rb") as f:
        language = f.read()
    write("fuzz_ini_utf16", "language_ini", language)
    for index in (0, 1, 2):
        write("fuzz_ini_utf16", f"config_{index}", b"\xff\xfe" +
              f"[System]\r\nLanguage={index}\r\n[EN]\r\n数据传输...=Data transfer\r\n".encode("utf-16-le"))


def scale_lists():
    for name, text in {"list": "1,2,3", "signs": " +7 ,-1,256,12abc,,255", "address": "192.168.1.10",
                       "address_blanks": " 10 . 0. 0 .1\t", "address_bad": "1.2.3.255"}.items():
        write("fuzz_scale_list", name, text.encode())


def frame_files():
    block = lambda f: f.ljust(1500, b"\0")
    items = [record(180, n) for n in range(1, 8)]
    write("fuzz_frame_file", "two_blocks", block(frame(1207, 180, items)) + block(frame(1208, 868, [record(868, 1)])))
    write("fuzz_frame_file", "partial", block(frame(1216, 112, [record(112, 1)])) + b"\2\3")
    write("fuzz_frame_file", "prebuilt_1999", block(frame(1999, 1028, [read("table_1999.bin")[:1028]])))


def walks():
    def replies_of(*items):
        return b"".join(struct.pack("<H", len(r)) + r for r in items)
    for index, table in enumerate(WALK_TABLES):
        size = RECEIVED[table]
        stream = replies_of(reply(table, size, [record(size, 0)]), reply(table, size, [record(size, 5)]),
                            reply(table, size, [record(size, 2)]), reply(table, 0, [], status=4),
                            reply(table, 0, [], status=1))
        write("fuzz_recv_walk", f"walk_{table}", bytes([index]) + struct.pack("<ii", 0, 0) + stream)
    write("fuzz_recv_walk", "range_1207", bytes([1]) + struct.pack("<ii", 3, 9) +
          replies_of(reply(1207, 480, [record(480, 3)]), b"\x66junk", reply(1207, 480, [record(480, 8)])))


if __name__ == "__main__":
    host_lines()
    replies()
    inis()
    scale_lists()
    frame_files()
    walks()
