// The small readers of a profile's texts, each over the whole input and over its lines: whatever a
// reader accepts, its writer gives back exactly as read.
//  - dates "dd.MM.yy HH:mm" and file stamps "yyMMdd-HHmmss" (valid dates, in the year window);
//  - names of profile files after "<name>.": a generation's full file or patch only when its
//    stamp reads; the order of generations is a strict weak order over any names;
//  - values texts: the one-pass reader of loading reads them as the general reader does; one that
//    is readable is written back as the same values;
//  - free texts: encoded, they can be closed between quotes and decode to themselves.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/Log.h"
#include "profile/JSU.h"
#include "profile/Profile.h"
#include "profile/ResultValues.h"

using namespace steplog;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void OneText(std::string_view text) {
    if (auto date = ParseDateMinutes(text)) {
        Check(date->IsValid() && date->second == 0);
        Check(FormatDateMinutes(*date) == text);
        Check(JSU::TryParseDate_dMyHm(text) == date);
    }
    if (auto stamp = ParseFileStamp(text)) {
        Check(stamp->IsValid());
        Check(FormatFileStamp(*stamp) == text);
        // A stamp is in the window of 20 years ahead and 80 behind.
        int latest = DateTime::Now().year + 20;
        Check(stamp->year <= latest && stamp->year > latest - 100);
    }
    if (Profile::IsProfileFileTail(text) && text != "json.zip") {
        size_t dot = text.find('.');
        Check(dot != std::string_view::npos && ParseFileStamp(text.substr(0, dot)));
        std::string_view rest = text.substr(dot + 1);
        Check(rest == "json.zip" || rest == "patch.json.zip");
    }

    ResultValues values(text);
    bool readable = false;
    Check(ResultValues::ReadStored(text, readable) == values);
    Check(readable == ResultValues::IsReadable(text));
    if (readable) {
        ResultValues again(values.JSaved());
        Check(again == values);
        Check(again.JSaved() == values.JSaved());
        Check(ResultValues::IsReadable(values.JSaved()));
    }

    std::string encoded = JSU::Encode(text);
    Check(CanBeClosed(encoded));
    Check(JSU::Decode(encoded) == text);
}

std::vector<std::string> Lines(std::string_view input) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= input.size() && lines.size() < 16) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        lines.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        SetLogLevel(LogLevel::Error);
        SetLogSink([](LogLevel, std::string_view) {});
        DateTime::SetNow(DateTime{2026, 12, 25, 12, 0, 0});
        return true;
    }();
    (void)once;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    OneText(input);
    std::vector<std::string> lines = Lines(input);
    for (const std::string& line : lines) OneText(line);

    // The order of generations over the lines taken as stamps.
    Profile::StampOrder less;
    for (const auto& a : lines) {
        Check(!less(a, a));
        for (const auto& b : lines) {
            if (less(a, b)) Check(!less(b, a));
            bool equivalent = !less(a, b) && !less(b, a);
            for (const auto& c : lines) {
                if (less(a, b) && less(b, c)) Check(less(a, c));
                if (equivalent && !less(b, c) && !less(c, b)) Check(!less(a, c) && !less(c, a));
            }
        }
    }
    return 0;
}
