#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace updraft::server::test {

// A desktop identity's key pair, made fresh, that signs identity proofs as the game does.
class TestIdentityKey {
public:
    TestIdentityKey();
    ~TestIdentityKey();
    TestIdentityKey(const TestIdentityKey&) = delete;
    TestIdentityKey& operator=(const TestIdentityKey&) = delete;

    // "v1.ed25519.<key>.<seconds>.<signature>" for this platform and id.
    std::string proof(const std::string& platform, const std::string& platformId, int64_t seconds) const;
    std::string publicKey() const; // 32 raw bytes

private:
    struct Key;
    std::unique_ptr<Key> key;
};

std::string base64Url(const std::string& bytes);

} // namespace updraft::server::test
