/*
 * Checks how promotion files are served over HTTP: their types and caching, conditional requests,
 * byte ranges, and the refusal of every path that should not be readable. The fixture writes a
 * small folder with a secret file next to it, opens it as PromoFiles and hands that to a real
 * server on loopback. The tests then send plain HTTP requests and compare status, headers and body
 * with what was written. A last test covers a server with no folder and a folder that does not
 * exist.
 */
#include "server/promo/PromoFiles.h"

#include "ServerFixture.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace updraft::server::test {
namespace {

namespace fs = std::filesystem;

// A promotion folder in the server's layout, served by a real server on loopback, with a
// secret beside it that nothing may reach.
class PromoFolder : public ::testing::Test {
protected:
    // The folder is filled first, since PromoFiles throws when its folder is missing.
    PromoFolder() {
        fs::create_directories(root() / "updraft");
        fs::create_directories(root() / "comet" / "video");
        fs::create_directories(root() / "comet" / "image");
        write(root() / "updraft" / "updraft.json", R"({"promoGameData": []})");
        write(root() / "global.json", R"({"folderName": "Comet"})");
        write(root() / "comet" / "video" / "comet_clip.mp4", clipBytes());
        write(root() / "comet" / "image" / "comet_icon.png", "png bytes");
        write(root() / "comet" / "notes.txt", "not a promotion file");
        write(root() / ".hidden.json", "{}");
        // Written to the parent of the served folder, so a single step up from the root would
        // reach it.
        write(dir / "secret.json", R"({"secret": true})");
        files = std::make_unique<PromoFiles>(root());
        HttpServer::Options options;
        // The server gets a bare pointer, so the files object has to outlive it. The members are
        // declared in that order for this reason: the server is destroyed first.
        options.promoFiles = files.get();
        server = std::make_unique<ServerFixture>(options);
    }

    // A thousand bytes running through the alphabet, so a range that starts one byte off gives
    // different text. Byte 995, for example, is 'h', since 995 is 38 * 26 + 7.
    static std::string clipBytes() {
        std::string bytes;
        for (int i = 0; i < 1000; ++i) bytes += static_cast<char>('a' + i % 26);
        return bytes;
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // anything reads it. Binary mode keeps the byte count exact.
    static void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    fs::path root() const { return dir.path() / "promo"; }
    httplib::Result get(const std::string& path, httplib::Headers headers = {}) {
        httplib::Client client("127.0.0.1", server->port());
        return client.Get(path, headers);
    }

    updraft::test::TempDir dir;
    std::unique_ptr<PromoFiles> files;
    std::unique_ptr<ServerFixture> server;
};

TEST_F(PromoFolder, filesAreServedWithTheirTypeAndCaching) {
    struct Case {
        const char* path;
        const char* type;
        const char* cache;
    };
    // "no-cache" lets a client keep the JSON but makes it ask again before each use, so a changed
    // promotion is seen at once. Clips and images may be used for a day, 86400 s, without asking.
    const Case cases[] = {
        {"/promo/updraft/updraft.json", "application/json", "no-cache"},
        {"/promo/global.json", "application/json", "no-cache"},
        {"/promo/comet/video/comet_clip.mp4", "video/mp4", "public, max-age=86400"},
        {"/promo/comet/image/comet_icon.png", "image/png", "public, max-age=86400"},
    };
    for (const Case& c : cases) {
        auto answer = get(c.path);
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->status, 200) << c.path;
        EXPECT_EQ(answer->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_EQ(answer->get_header_value("Cache-Control"), c.cache) << c.path;
        EXPECT_EQ(answer->get_header_value("Accept-Ranges"), "bytes");
        EXPECT_FALSE(answer->get_header_value("ETag").empty());
        EXPECT_FALSE(answer->get_header_value("Last-Modified").empty());
    }
    EXPECT_EQ(get("/promo/comet/video/comet_clip.mp4")->body, clipBytes());
}

TEST_F(PromoFolder, aCopyTheClientHoldsIsNotSentAgain) {
    auto first = get("/promo/global.json");
    std::string tag = first->get_header_value("ETag");
    // The tag goes back exactly as received, quotes included, since they are part of its value.
    auto again = get("/promo/global.json", {{"If-None-Match", tag}});
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    EXPECT_EQ(get("/promo/global.json", {{"If-None-Match", "\"other\""}})->status, 200);
    // The file's own date counts as unchanged, because the question is whether it was modified
    // after that moment. The 1970 date below is older than the file and brings all of it.
    auto since = get("/promo/global.json", {{"If-Modified-Since", first->get_header_value("Last-Modified")}});
    EXPECT_EQ(since->status, 304);
    EXPECT_EQ(get("/promo/global.json", {{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}})->status, 200);
}

// Single ranges are honoured (a player seeking in a clip), several are answered whole, and one
// past the end is refused.
TEST_F(PromoFolder, byteRangesOfAFile) {
    struct Case {
        const char* range;
        int status;
        const char* contentRange;
        std::string body;
    };
    std::string clip = clipBytes();
    // The last byte of the clip is 999. "990-" runs to the end, "-5" means the last five bytes,
    // from 995, and an end of 5000 is cut back to 999. A start of 1000 is just past the end and
    // gets 416 with the real size. A list of ranges, an unknown unit and a reversed range are
    // ignored and bring the whole file.
    const Case cases[] = {
        {"bytes=0-9", 206, "bytes 0-9/1000", clip.substr(0, 10)},
        {"bytes=990-", 206, "bytes 990-999/1000", clip.substr(990)},
        {"bytes=-5", 206, "bytes 995-999/1000", clip.substr(995)},
        {"bytes=995-5000", 206, "bytes 995-999/1000", clip.substr(995)},
        {"bytes=1000-", 416, "bytes */1000", "the range lies past the end of the file\n"},
        {"bytes=0-1,5-6", 200, "", clip},
        {"lines=1-2", 200, "", clip},
        {"bytes=9-2", 200, "", clip},
    };
    for (const Case& c : cases) {
        auto answer = get("/promo/comet/video/comet_clip.mp4", {{"Range", c.range}});
        ASSERT_TRUE(answer) << c.range;
        EXPECT_EQ(answer->status, c.status) << c.range;
        // A missing header reads as an empty string, so the whole-file cases also check that no
        // Content-Range is sent.
        EXPECT_EQ(answer->get_header_value("Content-Range"), c.contentRange) << c.range;
        EXPECT_EQ(answer->body, c.body) << c.range;
    }
    // If-Range asks for the part only if the file still has the given tag. Joining a part of a new
    // file to an old copy would corrupt it, so a different tag gets everything.
    auto changed = get("/promo/comet/video/comet_clip.mp4", {{"Range", "bytes=0-9"}, {"If-Range", "\"old\""}});
    EXPECT_EQ(changed->status, 200) << "the file changed since: all of it";
}

// Nothing outside the folder, nothing hidden and nothing but promotion files, however the path
// is spelt.
TEST_F(PromoFolder, noPathReachesOutsideTheFolderOrAFileThatIsNotServed) {
    // Both links lie in a served directory and end in .json, so only where they point can tell
    // them apart: the first leaves the folder, the second stays in it.
    fs::create_symlink(dir.path() / "secret.json", root() / "comet" / "image" / "linked.json");
    fs::create_symlink(root() / "global.json", root() / "comet" / "image" / "inside.json");
    // "%2e" is a dot and "%2f" a slash, so several of these are the same step upwards in different
    // spellings. The others try a link, a hidden file, an unserved type, a null byte, a broken
    // escape, a doubled slash, the folder itself and a missing file. All get the same 404, so the
    // status does not tell which of them exist.
    const char* refused[] = {
        "/promo/../secret.json",
        "/promo/%2e%2e/secret.json",
        "/promo/comet/..%2f..%2fsecret.json",
        "/promo/comet/%2e%2e%2f%2e%2e%2fsecret.json",
        "/promo/comet/image/linked.json",
        "/promo/.hidden.json",
        "/promo/comet/notes.txt",
        "/promo/comet%00.json",
        "/promo/comet/image/%zz.png",
        "/promo//global.json",
        "/promo/",
        "/promo/comet/image/missing.png",
    };
    for (const char* path : refused) {
        httplib::Client client("127.0.0.1", server->port());
        auto answer = client.Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
        // Several of the paths contain the word themselves, so this also fails if the error page
        // repeats the path.
        EXPECT_EQ(answer->body.find("secret"), std::string::npos) << path;
    }
    EXPECT_EQ(get("/promo/comet/image/inside.json")->status, 200) << "a link that stays inside";
}

TEST_F(PromoFolder, onlyGetAndHeadReadTheFiles) {
    httplib::Client client("127.0.0.1", server->port());
    auto head = client.Head("/promo/comet/video/comet_clip.mp4");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // HEAD must announce the size that GET would send, here the clip's 1000 bytes, while the body
    // stays empty.
    EXPECT_EQ(head->get_header_value("Content-Length"), "1000");
    EXPECT_TRUE(head->body.empty());
    auto post = client.Post("/promo/global.json", "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
}

TEST(PromoFiles, aServerWithoutAFolderServesNoPromotionAndAMissingFolderIsRefused) {
    ServerFixture plain;
    httplib::Client client("127.0.0.1", plain.port());
    auto answer = client.Get("/promo/global.json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);
    // The constructor itself throws, so a mistyped folder shows at start-up and not as a 404 on
    // each request.
    EXPECT_THROW(PromoFiles("/nowhere/promo"), std::runtime_error);
}

} // namespace
} // namespace updraft::server::test
