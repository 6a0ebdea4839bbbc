// SPDX-License-Identifier: MIT
// The digest korva-cli's JSON report gives for each file: the published test vectors, and Qt's
// own SHA-256 on bytes fed in pieces of every size around the 64-byte block and its padding.

#include <random>
#include <string>

#include <QCryptographicHash>
#include <gtest/gtest.h>

#include "util/Sha256.h"

namespace korva {
namespace {

std::string digestOf(const std::string& bytes)
{
    Sha256 sha;
    sha.add(bytes);
    return sha.hexDigest();
}

TEST(Sha256, PublishedVectors)
{
    EXPECT_EQ(digestOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(digestOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(digestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(digestOf(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, PiecesAndLengthsAgreeWithQt)
{
    std::mt19937 random(7);
    Sha256 sha;
    for (std::size_t length = 0; length <= 200; ++length) {
        std::string bytes(length, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() & 0xff);
        const std::string expected = QCryptographicHash::hash(QByteArray(bytes.data(), static_cast<qsizetype>(length)),
                                                              QCryptographicHash::Sha256)
                                         .toHex()
                                         .toStdString();
        // Fed in pieces of one to 70 bytes; the same object again after reset.
        sha.reset();
        for (std::size_t at = 0; at < length;) {
            const std::size_t piece = std::min<std::size_t>(length - at, 1 + random() % 70);
            sha.add(std::string_view(bytes).substr(at, piece));
            at += piece;
        }
        EXPECT_EQ(sha.hexDigest(), expected) << length << " bytes";
    }
}

} // namespace
} // namespace korva
