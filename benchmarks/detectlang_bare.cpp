// The bare detector as a whole process: reads texts, one a line, and detects the language of
// each as DetectLang does, with no hints, so that the host's CSV-to-CSV run has a baseline.
// Prints the number of texts and how many came out reliable. It keeps freed memory as the
// host does, so that the ratio of the two is the host's own cost and not the allocator's.

// The detector's public header needs FILE before it.
#include <cstdio>

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

#include <fstream>
#include <iostream>
#include <malloc.h>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: detectlang_bare TEXTS\n";
        return 2;
    }
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "detectlang_bare: cannot read " << argv[1] << "\n";
        return 1;
    }
    const CLD2::CLDHints hints = {nullptr, nullptr, CLD2::UTF8, CLD2::UNKNOWN_LANGUAGE};
    long texts = 0, reliable = 0;
    std::string line;
    while (std::getline(in, line)) {
        CLD2::Language language[3];
        int percent[3];
        double score[3];
        int textBytes = 0;
        bool isReliable = false;
        CLD2::ExtDetectLanguageSummary(line.c_str(), int(line.size()), true, &hints, 0, language,
                                       percent, score, nullptr, &textBytes, &isReliable);
        ++texts;
        reliable += isReliable;
    }
    std::cout << texts << " texts, " << reliable << " reliable\n";
    return 0;
}
