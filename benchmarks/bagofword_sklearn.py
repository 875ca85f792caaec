#!/usr/bin/env python3
"""Word counts as a user without the plug-in would make them: scikit-learn's CountVectorizer.

    bagofword_sklearn.py INPUT.csv OUTPUT.csv MIN_ROWS

Reads INPUT with the csv module, fits CountVectorizer(min_df=MIN_ROWS) on its "text" column
(no stemming, the table in memory) and writes OUTPUT as a dense CSV of the same shape as
BagOfWord's: the input columns, then one count column per kept word. The seconds of each step
go to standard error.

The benchmark times the whole process, start-up and writing included, since that is what a
user runs. Writing the dense table takes less time than the fit, so it does not swamp the
comparison; the fit alone is in the line on standard error.
"""
import csv
import sys
import time

from sklearn.feature_extraction.text import CountVectorizer

# Rows turned into dense lists at a time: few enough for the memory, many for the speed.
ROWS_A_BLOCK = 10000


def main(source, target, min_rows):
    started = time.perf_counter()
    with open(source, newline="", encoding="utf-8") as f:
        reader = csv.reader(f)
        header = next(reader)
        rows = list(reader)
    text = header.index("text")
    read = time.perf_counter()

    vectorizer = CountVectorizer(min_df=min_rows)
    counts = vectorizer.fit_transform(row[text] for row in rows)
    fitted = time.perf_counter()

    with open(target, "w", newline="", encoding="utf-8") as f:
        writer = csv.writer(f, lineterminator="\n")
        writer.writerow(header + ["T_" + word for word in vectorizer.get_feature_names_out()])
        for start in range(0, len(rows), ROWS_A_BLOCK):
            block = counts[start:start + ROWS_A_BLOCK].toarray().tolist()
            writer.writerows(row + dense for row, dense in zip(rows[start:], block))
    written = time.perf_counter()

    print(f"read {read - started:.2f} s, fit_transform {fitted - read:.2f} s, "
          f"write {written - fitted:.2f} s, {counts.shape[1]} words", file=sys.stderr)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
