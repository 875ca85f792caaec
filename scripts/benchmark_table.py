#!/usr/bin/env python3
"""Prints the table of the benchmarks' results: speed, baseline, ratio and goal.

Reads the JSON files that scripts/benchmark.sh has the benchmark programs write. Every
ratio compares two figures taken in the same run of the same program.
"""
import json
import pathlib
import sys

folder = pathlib.Path(sys.argv[1])


def results(program):
    """The rows that ran to their end; those that failed or were skipped are named and left out."""
    path = folder / f"{program}.json"
    if not path.exists():
        return {}
    ran = {}
    for b in json.loads(path.read_text())["benchmarks"]:
        if b.get("error_occurred"):
            print(f"{program}: {b['name']} left out: {b.get('error_message', '')}", file=sys.stderr)
        else:
            ran[b["name"]] = b
    return ran


def seconds(b):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
    return b["real_time"] * scale


rows = []


def row(action, what, speed, baseline, ratio, goal, met):
    rows.append((action, what, speed, baseline, "-" if ratio is None else f"{ratio:.2f}", goal,
                 "-" if met is None else "yes" if met else "NO"))




phonetic = results("metaphone3_benchmark")
for mode, label in enumerate(["plain", "vowels", "exact", "vowels and exact"]):
    b = phonetic.get(f"BM_EncodeAgainstToUpper/mode:{mode}")
    if b:
        row("PhoneticEncoding", f"encode, {label}", f"{b['encode_words/s'] / 1e6:.2f} M words/s",
            "QString::toUpper", b["ratio"], "at most 8", b["ratio"] <= 8)
for texts, label in enumerate(["words", "long texts"]):
    b = phonetic.get(f"BM_UpperCaseAgainstToUpper/texts:{texts}")
    if b:
        row("PhoneticEncoding", f"upper-casing, {label}", f"{b['upperCase_units/s'] / 1e6:.0f} M units/s",
            "QString::toUpper", b["ratio"], "-", None)

detect = results("detectlang_benchmark").get("BM_StepOverBareDetector/min_time:2.000")
if detect:
    row("DetectLang", "step", f"{detect['step_us']:.1f} us/paragraph", "the bare detector",
        detect["step_over_bare"], "at most 1.15", detect["step_over_bare"] <= 1.15)

process = results("detectlang_benchmark").get("BM_HostOverBareProcess/iterations:5")
if process:
    row("DetectLang", "CSV to CSV through the host", f"{process['host_s']:.2f} s",
        "the bare detector process", process["host_over_bare"], "at most 1.3",
        process["host_over_bare"] <= 1.3)

translit = results("transliterate_benchmark").get("BM_IconvOverStep/min_time:2.000")
if translit:
    row("Transliterate", "step", f"{translit['step_ns']:.0f} ns/text", "iconv ASCII//TRANSLIT",
        translit["iconv_over_step"], "iconv at least 2 times as long", translit["iconv_over_step"] >= 2)
step = results("transliterate_benchmark").get("BM_TransliterateStep")
if step:
    row("Transliterate", "allocations a row, buffer grown", f"{step['allocations_per_row']:.2f}", "-",
        None, "none", step["allocations_per_row"] == 0)

bag = results("bagofword_benchmark")
one, bare, host, four = (bag.get(n) for n in ("bagOfWord/1/iterations:3", "bareLoop/1/iterations:3",
                                               "csvThroughHost/iterations:3", "bagOfWord/4/iterations:1"))
if one and bare:
    r = seconds(one) / seconds(bare)
    row("BagOfWord", "both passes, 40 MB", f"{seconds(one):.2f} s", "split and stem every token", r,
        "at most 1.5", r <= 1.5)
if one and host:
    r = seconds(host) / seconds(one)
    row("BagOfWord", "CSV to CSV through the host", f"{seconds(host):.2f} s", "the action alone", r,
        "at most 2", r <= 2)
if one and four:
    r = seconds(four) / seconds(one)
    row("BagOfWord", "4 times the rows and words", f"{seconds(four):.2f} s", "1 time", r, "at most 5", r <= 5)
if one and "peakMB" in one:
    row("BagOfWord", "peak memory of the process", f"{one['peakMB']:.0f} MB", "-", None,
        "under 150 MB", one["peakMB"] < 150)
scikit = bag.get("scikitOverHostProcess/iterations:5")
if scikit:
    r = scikit["scikit_over_host"]
    row("BagOfWord", "CSV to CSV, host process, English stemming", f"{scikit['host_s']:.2f} s",
        "scikit-learn CountVectorizer, no stemming, in memory", r, "at least 1", r >= 1)

spelling = results("correctspelling_benchmark")
measures = {0: "Jaro-Winkler 0.93", 1: "Damerau 0.75", 2: "Dice 0.8"}
for m, label in measures.items():
    fast = spelling.get(f"regroup/{m}/6000/14000/1/0")
    plain = spelling.get(f"regroup/{m}/6000/14000/1/1/iterations:1")
    if fast and plain:
        r = seconds(plain) / seconds(fast)
        row("CorrectSpelling", f"one pass, {label}, 20,000 names", f"{seconds(fast) * 1000:.0f} ms",
            "the plain all-pairs pass", r, "at least 100", r >= 100)
    scanned = spelling.get(f"regroup/{m}/6000/14000/1/2/iterations:1")
    if fast and scanned:
        row("CorrectSpelling", f"one pass, {label}, 20,000 names", f"{seconds(fast) * 1000:.0f} ms",
            "the filter reading each length through", seconds(scanned) / seconds(fast), "reported",
            None)
    big = spelling.get(f"regroup/{m}/60000/140000/1/0")
    scanned = spelling.get(f"regroup/{m}/60000/140000/1/2/iterations:1")
    if big:
        row("CorrectSpelling", f"one pass, {label}, 200,000 names",
            f"{seconds(big):.1f} s, {big['peak_rss_MB']:.0f} MB",
            "the filter reading each length through" if scanned else "-",
            seconds(scanned) / seconds(big) if scanned else None,
            "under 30 s and 200 MB", seconds(big) < 30 and big["peak_rss_MB"] < 200)
    quarter = spelling.get(f"regroup/{m}/15000/35000/1/0")
    if quarter and big:
        r = seconds(big) / seconds(quarter)
        row("CorrectSpelling", f"one pass, {label}, 200,000 names", f"{seconds(big):.1f} s",
            "50,000 names", r, "at most 5.3", r <= 5.3)
    small, large = (spelling.get(f"randomWords/{m}/{size}/0") for size in (50000, 200000))
    for size, fast in ((50000, small), (200000, large)):
        reference = spelling.get(f"randomWords/{m}/{size}/2/iterations:1")
        if fast and reference:
            row("CorrectSpelling", f"one pass, {label}, {size:,} random words and typos",
                f"{seconds(fast):.2f} s", "the filter reading each length through",
                seconds(reference) / seconds(fast), "reported", None)
    if small and large:
        r = seconds(large) / seconds(small)
        row("CorrectSpelling", f"one pass, {label}, random words, 200,000 rows",
            f"{seconds(large):.2f} s", "50,000 rows", r, "at most 5.3", r <= 5.3)
    million = spelling.get(f"regroup/{m}/60000/940000/1/0")
    if million:
        row("CorrectSpelling", f"one pass, {label}, 1,000,000 names",
            f"{seconds(million):.1f} s, {million['peak_rss_MB']:.0f} MB", "-", None,
            "within 60 s and 500 MB", seconds(million) <= 60 and million["peak_rss_MB"] <= 500)
    for words, light, heavy in ((2, 3500, 1500), (3, 3500, 1500)):
        fast = spelling.get(f"regroup/{m}/{heavy}/{light}/{words}/0")
        plain = spelling.get(f"regroup/{m}/{heavy}/{light}/{words}/1/iterations:1")
        if fast and plain:
            r = seconds(plain) / seconds(fast)
            row("CorrectSpelling", f"one pass, {label}, 5,000 names of {words} words",
                f"{seconds(fast) * 1000:.0f} ms", "the plain all-pairs pass", r, "reported", None)

header = ("action", "measure", "speed", "baseline", "ratio", "goal", "met")
widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
for r in [header, tuple("-" * w for w in widths)] + rows:
    print("| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |")
