// make_container IN OUT: writes IN's bytes as a profile file (encrypted, tag in front) to OUT.
#include <cstdio>
#include <exception>

#include "platform/files/file_system.h"
#include "profile/encryption.h"
#include "profile/verification.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_container IN OUT\n");
        return 2;
    }
    try {
        const auto payload = Kestrel::Engine::ReadWholeFile(argv[1]);
        Kestrel::Engine::WriteUserFile(argv[2], Kestrel::Verification::AddHMAC(Kestrel::Encryption::Encrypt(payload)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_container: %s\n", e.what());
        return 1;
    }
    return 0;
}
