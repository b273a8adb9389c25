// steplog-network-cache NETWORK.json OUT.bin: writes the binary form of a digit network file that
// recognition reads at start instead of the JSON text. Only a network recognition can use is
// written; anything else fails with a reason and leaves no file.

#include <cstdio>
#include <string>

#include "platform/base/Files.h"
#include "recognition/AndroidOCR.h"
#include "recognition/NetworkCache.h"

using namespace steplog;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: steplog-network-cache NETWORK.json OUT.bin\n");
        return 2;
    }
    auto text = ReadFile(argv[1], 64u * 1024 * 1024);
    if (!text) {
        std::fprintf(stderr, "steplog-network-cache: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string why;
    auto backup = NeuralNetwork::JsonNetBackup::Read(*text, &why);
    if (backup && why.empty()) backup->CanCreate(&why);
    if (!backup || !why.empty()) {
        std::fprintf(stderr, "steplog-network-cache: %s cannot be used: %s\n", argv[1], why.c_str());
        return 1;
    }
    if (!WriteFileAtomic(argv[2], NeuralNetwork::WriteCache(*backup, *text))) {
        std::fprintf(stderr, "steplog-network-cache: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
