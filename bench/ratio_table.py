#!/usr/bin/env python3
"""Prints the ratio table of bench/run.sh from the Google Benchmark JSON of
veltrax_bench ("-": none) and the tab-separated rows of veltrax_job_bench."""
import json
import sys


def medians(path):
    if path == "-":
        return {}
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name", "median") != "median":
            continue
        name = b.get("run_name", b["name"])
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        out[name] = {"real": b["real_time"] * scale, "cpu": b["cpu_time"] * scale,
                     "items": b.get("items_per_second")}
    return out


def main():
    pieces = medians(sys.argv[1])
    rows = []

    def add(name, value, reference, unit, target):
        ratio = value / reference if reference else None
        rows.append((name, value, reference, unit, ratio, target))

    for enc, label in (("Gbk", "8-bit"), ("Utf16", "UTF-16")):
        lib = pieces.get(f"BM_ConvertItems_{enc}/100000")
        ref = pieces.get(f"BM_ReferenceItems_{enc}/100000")
        if lib and ref:
            add(f"conversion of 100k item lines, {label}", lib["cpu"], ref["cpu"], "s",
                "<= 1.2")
            rows.append((f"  lines per second, {label}", lib["items"], None, "lines/s", None,
                         ">= 400000"))
    lib, ref = pieces.get("BM_DeleteList/100000"), pieces.get("BM_PlainBlockWrite/100000")
    if lib and ref:
        add("delete list of 100k numbers", lib["real"], ref["real"], "s", "")
    load, read = pieces.get("BM_LoadRows/255"), pieces.get("BM_PlainRead/255")
    load64 = pieces.get("BM_LoadRows/64")
    if load and read:
        add("row loading, 255 rows", load["real"] * 1e3, read["real"] * 1e3, "ms", "< 20 ms")
    if load and load64:
        rows.append(("  per row at 255 / per row at 64", (load["real"] / 255) / (load64["real"] / 64),
                     None, "", None, "about 1 (linear)"))
    write, plain = pieces.get("BM_WriteResults/255"), pieces.get("BM_PlainWrite/255")
    write64 = pieces.get("BM_WriteResults/64")
    if write and plain:
        add("result writing, 255 rows", write["real"] * 1e3, plain["real"] * 1e3, "ms", "< 20 ms")
    if write and write64:
        rows.append(("  per row at 255 / per row at 64",
                     (write["real"] / 255) / (write64["real"] / 64), None, "", None,
                     "at most 1 (linear)"))

    targets = {"send 200 frames, 1 scales": "<= 1.02", "send 200 frames, 255 scales": "<= 1.05",
               "receive 100000 records": "<= 1.1",
               "receive 100000 records from a scale without checksums": "<= 1.05", "delete send of 100000 numbers": "<= 1.15",
               "CPU per frame sent, 100 frames, 255 scales": "<= 1.15", "peak memory, 255 scales": "< 16 MB",
               "CPU of scale-sim, 128 silent scales": "< 2%",
               "scale-sim answers per second / echo peer's": ">= 0.9",
               "sync, 1 % changed, 0.5 % removed, 16 scales / full send": "< 0.1",
               "sync, 1 % changed, 0.5 % removed, 255 scales / full send": "about 0.1",
               "  sync frames per scale / frames needed, 16 scales": "= 1",
               "  sync frames per scale / frames needed, 255 scales": "= 1",
               "  sync time / protocol floor, 16 scales": "<= 1.1",
               "  sync time / protocol floor, 255 scales": "<= 1.1",
               "  extra time over the sound job / its bound": "<= 1"}
    # Rows whose target is a bound that holds or not, not a figure to aim at.
    bounds = {"  extra time over the sound job / its bound"}
    with open(sys.argv[2]) as f:
        for line in f:
            name, value, reference, unit = line.rstrip("\n").split("\t")
            value, reference = float(value), float(reference)
            target = targets.get(name, "")
            if name in bounds:
                target += " holds" if value <= reference else " does not hold"
            add(name, value, reference if reference > 0 else None, unit, target)

    print(f"{'measured':46} {'Veltrax':>12} {'reference':>12} {'unit':>12} {'ratio':>7}  target")
    for name, value, reference, unit, ratio, target in rows:
        ref_text = f"{reference:12.4g}" if reference else f"{'':12}"
        ratio_text = f"{ratio:7.3f}" if ratio else f"{'':7}"
        print(f"{name:46} {value:12.4g} {ref_text} {unit:>12} {ratio_text}  {target or ''}")


if __name__ == "__main__":
    main()
