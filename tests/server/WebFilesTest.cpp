/*
 * Starts real servers on loopback and checks over HTTP how a folder with a web build is served:
 * types, caching, isolation headers, precompressed siblings, revalidation, refused paths and the
 * paths the server keeps for itself. The WebBuild fixture writes the folder first, then builds
 * WebFiles and PromoFiles on it and hands both to a ServerFixture, so each of its tests has its
 * own files and server. The files' texts differ by name and coding, so a body alone tells which
 * copy was sent. Tests that change files do so while the server runs and expect the next request
 * to see it. The last two tests do without the fixture.
 */
#include "server/web/WebFiles.h"

#include "ServerFixture.h"
#include "ServerProcess.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace updraft::server::test {
namespace {

namespace fs = std::filesystem;

// A web build as the web preset leaves it, some files precompressed beside it, served at the
// root of a real server on loopback together with a promotion folder, with a secret beside the
// build that nothing may reach.
class WebBuild : public ::testing::Test {
protected:
    // The order matters: folders before their files, and the files before WebFiles, whose
    // constructor throws on a folder without updraft.html. The list mixes kinds that are served
    // with some that must not be (README.md, build.sh, .hidden.js) and with names under api/v1
    // that collide with the server's own paths.
    WebBuild() {
        fs::create_directories(web() / "sub");
        fs::create_directories(web() / "api" / "v1");
        fs::create_directories(promo());
        for (const char* name : {"updraft.html",
                                 "updraft.js",
                                 "updraft.worker.js",
                                 "updraft.wasm",
                                 "updraft.data",
                                 "icon.png",
                                 "icon.svg",
                                 "favicon.ico",
                                 "manifest.webmanifest",
                                 "style.css",
                                 "notes.txt",
                                 "shell.json",
                                 "README.md",
                                 "build.sh",
                                 ".hidden.js",
                                 "sub/inner.js",
                                 "api/v1/anonymous",
                                 "api/v1/shadow.json",
                                 "updraft.0123456789abcdef.wasm",
                                 "updraft.worker.0123456789abcdef.js",
                                 "updraft.0123abc.js",
                                 "notes.0123456789ABCDEF.txt"})
            write(web() / name, std::string("plain ") + name);
        // The compressed siblings are written after their files, as a build makes them.
        write(web() / "updraft.js.br", "br updraft.js");
        // updraft.js is the one file here with both codings, so it is the one that can show which
        // of the two wins.
        write(web() / "updraft.js.gz", "gzip updraft.js");
        // There is no br copy of this one, so a client that takes both codings must still be given
        // gzip.
        write(web() / "updraft.wasm.gz", "gzip updraft.wasm");
        write(web() / "updraft.html.br", "br updraft.html");
        write(web() / "updraft.data.gz", "gzip updraft.data, an older build's");
        // A full minute older than updraft.data, far more than rounded file times could explain,
        // so this copy must count as stale and the plain file must go even to a client that takes
        // gzip.
        fs::last_write_time(web() / "updraft.data.gz",
                            fs::last_write_time(web() / "updraft.data") - std::chrono::seconds(60));
        // brotli copies its file's time onto the copy in whole seconds: a fraction "older".
        auto workerTime = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(web() / "updraft.worker.js"));
        // With the file at T + 0.7 s and its copy at T, an exact comparison would call the copy
        // stale and never send it. The two share a whole second, and that must be enough for the
        // copy to count as fresh.
        fs::last_write_time(web() / "updraft.worker.js", workerTime + std::chrono::milliseconds(700));
        write(web() / "updraft.worker.js.br", "br updraft.worker.js");
        fs::last_write_time(web() / "updraft.worker.js.br", workerTime);
        // The name ends in .js, a kind that is served, so only its place outside the build keeps
        // it from being sent.
        write(dir / "secret.js", "secret");
        write(promo() / "global.json", R"({"folderName": "Comet"})");
        webFiles = std::make_unique<WebFiles>(web());
        promoFiles = std::make_unique<PromoFiles>(promo());
        HttpServer::Options options;
        // The options take plain pointers; the fixture keeps both objects alive for as long as the
        // server runs.
        options.webFiles = webFiles.get();
        options.promoFiles = promoFiles.get();
        server = std::make_unique<ServerFixture>(options);
    }

    // Binary mode writes the bytes as given. The temporary stream closes at the end of the
    // statement, so the file is complete before the next line sets its time or a request reads it.
    // An existing file is replaced.
    static void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    fs::path web() const { return dir.path() / "web"; }
    fs::path promo() const { return dir.path() / "promo"; }
    httplib::Client client() {
        httplib::Client client("127.0.0.1", server->port());
        // The "compressed" bodies are plain text under a br or gzip label, so a client that tried
        // to unpack them would fail.
        client.set_decompress(false); // the bytes as sent
        return client;
    }
    // Each call makes its own client, so no connection is carried from one request to the next.
    // The result tests false when no answer came at all; a 404 is still an answer.
    httplib::Result get(const std::string& path, httplib::Headers headers = {}) { return client().Get(path, headers); }

    // Members are destroyed in reverse order: first the server, then the two file objects it holds
    // pointers to, and last the folder they read from.
    updraft::test::TempDir dir;
    std::unique_ptr<WebFiles> webFiles;
    std::unique_ptr<PromoFiles> promoFiles;
    std::unique_ptr<ServerFixture> server;
};

TEST_F(WebBuild, filesAreServedWithTheirTypeAndCaching) {
    struct Case {
        const char* path;
        const char* type;
        const char* cache;
    };
    // The page and what it loads change together with each build: always revalidated, unless
    // their names carry their content's hash. Pictures are kept for a day.
    const Case cases[] = {
        {"/", "text/html; charset=utf-8", "no-cache"},
        {"/updraft.html", "text/html; charset=utf-8", "no-cache"},
        {"/updraft.js", "text/javascript", "no-cache"},
        {"/updraft.worker.js", "text/javascript", "no-cache"},
        {"/updraft.wasm", "application/wasm", "no-cache"},
        {"/updraft.data", "application/octet-stream", "no-cache"},
        {"/shell.json", "application/json", "no-cache"},
        {"/manifest.webmanifest", "application/manifest+json", "no-cache"},
        {"/style.css", "text/css", "no-cache"},
        {"/notes.txt", "text/plain; charset=utf-8", "no-cache"},
        {"/icon.png", "image/png", "public, max-age=86400"},
        {"/icon.svg", "image/svg+xml", "public, max-age=86400"},
        {"/favicon.ico", "image/x-icon", "public, max-age=86400"},
        {"/sub/inner.js", "text/javascript", "no-cache"},
        // A name that carries its content's hash never changes: kept for good.
        {"/updraft.0123456789abcdef.wasm", "application/wasm", "public, max-age=31536000, immutable"},
        {"/updraft.worker.0123456789abcdef.js", "text/javascript", "public, max-age=31536000, immutable"},
        {"/updraft.0123abc.js", "text/javascript", "no-cache"},
        {"/notes.0123456789ABCDEF.txt", "text/plain; charset=utf-8", "no-cache"},
    };
    for (const Case& c : cases) {
        auto answer = get(c.path);
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->status, 200) << c.path;
        EXPECT_EQ(answer->get_header_value("Content-Type"), c.type) << c.path;
        EXPECT_EQ(answer->get_header_value("Cache-Control"), c.cache) << c.path;
        // no-cache lets a browser keep a file but makes it ask before each use. Without a tag or a
        // date to ask with, every such question would fetch the whole file again.
        EXPECT_FALSE(answer->get_header_value("ETag").empty()) << c.path;
        EXPECT_FALSE(answer->get_header_value("Last-Modified").empty()) << c.path;
        // The request sets no Accept-Encoding, so even updraft.js, which has two compressed
        // siblings, must go out as the file itself.
        EXPECT_FALSE(answer->has_header("Content-Encoding")) << c.path;
    }
    EXPECT_EQ(get("/")->body, "plain updraft.html") << "the game at the origin's root";
    EXPECT_EQ(get("/?autoplay=1")->body, "plain updraft.html") << "a query does not change the file";
    EXPECT_EQ(get("/updraft.wasm")->body, "plain updraft.wasm");
}

// Threads on shared memory need a cross-origin isolated page; its worker scripts are held to
// the same policy, and every file may be loaded by the page's own origin only.
TEST_F(WebBuild, everyFileCarriesTheCrossOriginIsolationHeaders) {
    for (const char* path : {"/", "/updraft.js", "/updraft.worker.js", "/updraft.wasm", "/updraft.data", "/icon.png"}) {
        // The second round makes the server pick a compressed sibling where a fresh one exists,
        // and that path must not lose the headers. updraft.data, whose copy is stale, and
        // icon.png, which has none, are answered with the plain file both times.
        for (const char* encoding : {"", "br, gzip"}) {
            auto answer = get(path, {{"Accept-Encoding", encoding}});
            ASSERT_TRUE(answer) << path;
            EXPECT_EQ(answer->get_header_value("Cross-Origin-Opener-Policy"), "same-origin") << path;
            EXPECT_EQ(answer->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp") << path;
            EXPECT_EQ(answer->get_header_value("Cross-Origin-Resource-Policy"), "same-origin") << path;
            // Tells the browser to keep to the declared type instead of guessing one from the
            // content, which makes a right Content-Type matter all the more.
            EXPECT_EQ(answer->get_header_value("X-Content-Type-Options"), "nosniff") << path;
        }
    }
}

// The rows expect this choice: a coding with q=0 is out, the higher q wins, and at equal q br goes
// before gzip. For "br;q=0.5, gzip" the gzip entry has no q and so counts as 1; 1 beats 0.5, and
// the gzip copy is sent although br would win a tie.
TEST_F(WebBuild, aPrecompressedSiblingGoesToAClientThatTakesIt) {
    struct Case {
        const char* path;
        const char* acceptEncoding;
        const char* body;
        const char* contentEncoding; // "" for none
        const char* why;
    };
    // A coding named outright overrides the star: in "*, br;q=0" the star would admit br, but its
    // own entry refuses it, which leaves gzip.
    const Case cases[] = {
        {"/updraft.js", "", "plain updraft.js", "", "no Accept-Encoding: the file itself"},
        {"/updraft.js", "gzip", "gzip updraft.js", "gzip", "gzip only"},
        {"/updraft.js", "br", "br updraft.js", "br", "br only"},
        {"/updraft.js", "gzip, deflate, br", "br updraft.js", "br", "both: br packs tighter"},
        {"/updraft.js", "BR", "br updraft.js", "br", "codings are case-insensitive"},
        {"/updraft.js", "br;q=0.5, gzip", "gzip updraft.js", "gzip", "the client prefers gzip"},
        {"/updraft.js", "br;q=0, gzip", "gzip updraft.js", "gzip", "br refused"},
        {"/updraft.js", "br;q=0, gzip;q=0", "plain updraft.js", "", "both refused"},
        {"/updraft.js", "x-gzip", "gzip updraft.js", "gzip", "the old name of gzip"},
        {"/updraft.js", "*", "br updraft.js", "br", "anything goes"},
        {"/updraft.js", "*, br;q=0", "gzip updraft.js", "gzip", "anything but br"},
        {"/updraft.js", "identity, deflate", "plain updraft.js", "", "codings the build made none of"},
        {"/updraft.wasm", "br, gzip", "gzip updraft.wasm", "gzip", "no br sibling: gzip"},
        {"/", "br", "br updraft.html", "br", "the page at / too"},
        {"/updraft.data", "gzip", "plain updraft.data", "", "a sibling older than its file is stale"},
        {"/updraft.worker.js", "br", "br updraft.worker.js", "br", "a copy with its file's time in whole seconds"},
        {"/icon.png", "br, gzip", "plain icon.png", "", "no sibling"},
    };
    for (const Case& c : cases) {
        auto answer = get(c.path, {{"Accept-Encoding", c.acceptEncoding}});
        ASSERT_TRUE(answer) << c.why;
        EXPECT_EQ(answer->status, 200) << c.why;
        EXPECT_EQ(answer->body, c.body) << c.why;
        // get_header_value gives an empty string for an absent header, so "" in a row asks for an
        // answer without Content-Encoding.
        EXPECT_EQ(answer->get_header_value("Content-Encoding"), c.contentEncoding) << c.why;
        // Expected on plain answers too, even for icon.png, which has no sibling. Without it a
        // shared cache could hand a copy stored for one client to another that cannot unpack it.
        EXPECT_EQ(answer->get_header_value("Vary"), "Accept-Encoding") << c.why;
    }
    EXPECT_EQ(get("/updraft.wasm", {{"Accept-Encoding", "gzip"}})->get_header_value("Content-Type"), "application/wasm")
        << "the type is the file's, not the archive's";
    // HEAD must announce what the same GET would send: 13 bytes for "br updraft.js", not the 16 of
    // "plain updraft.js".
    auto head = client().Head("/updraft.js", {{"Accept-Encoding", "br"}});
    ASSERT_TRUE(head);
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(std::string("br updraft.js").size()));
    EXPECT_EQ(head->get_header_value("Content-Encoding"), "br");
    EXPECT_TRUE(head->body.empty());
}

// The stages build on one another: the tag taken from the first answer is used against the same
// file, then against its gzip copy, and last against the file of the next build.
TEST_F(WebBuild, aCopyTheBrowserHoldsIsRevalidatedAndANewBuildSeenAtOnce) {
    auto first = get("/updraft.wasm");
    std::string tag = first->get_header_value("ETag");
    auto again = get("/updraft.wasm", {{"If-None-Match", tag}});
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    // The 304 repeats the isolation header, so the policy also holds for a page that uses its
    // stored copy.
    EXPECT_EQ(again->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp");
    // HTTP dates hold whole seconds while a file's time may hold a fraction. Compared exactly, a
    // file could look newer than its own Last-Modified and be sent again on every visit.
    auto since = get("/updraft.wasm", {{"If-Modified-Since", first->get_header_value("Last-Modified")}});
    EXPECT_EQ(since->status, 304);
    EXPECT_EQ(get("/updraft.wasm", {{"If-Modified-Since", "Thu, 01 Jan 1970 00:00:00 GMT"}})->status, 200);

    // The compressed copy is another representation: its tag is its own.
    auto compressed = get("/updraft.wasm", {{"Accept-Encoding", "gzip"}});
    EXPECT_NE(compressed->get_header_value("ETag"), tag);
    // The plain file's tag sent with a request that is answered from the gzip copy must not match.
    // A 304 here would tell the client that the plain bytes it holds are the gzip ones.
    EXPECT_EQ(get("/updraft.wasm", {{"Accept-Encoding", "gzip"}, {"If-None-Match", tag}})->status, 200);
    EXPECT_EQ(
        get("/updraft.wasm", {{"Accept-Encoding", "gzip"}, {"If-None-Match", compressed->get_header_value("ETag")}})
            ->status,
        304);

    // A new build in place: the old tag no longer matches.
    write(web() / "updraft.wasm", "plain updraft.wasm, the next build");
    // The rewrite comes so soon after the first version that the two times could be almost equal.
    // Five seconds more make the file clearly newer than before and also newer than
    // updraft.wasm.gz, by more than the fraction of a second that a copy is forgiven.
    fs::last_write_time(web() / "updraft.wasm", fs::last_write_time(web() / "updraft.wasm") + std::chrono::seconds(5));
    auto rebuilt = get("/updraft.wasm", {{"If-None-Match", tag}});
    EXPECT_EQ(rebuilt->status, 200);
    EXPECT_EQ(rebuilt->body, "plain updraft.wasm, the next build");
    EXPECT_EQ(get("/updraft.wasm", {{"Accept-Encoding", "gzip"}})->body, "plain updraft.wasm, the next build")
        << "the gzip copy of the build before is stale now";
}

// Nothing outside the folder, nothing hidden and nothing but a web build's kinds, however the
// path is spelt; a compressed sibling is held to the same rules as its file.
TEST_F(WebBuild, noPathReachesOutsideTheBuildOrAFileThatIsNotServed) {
    // Three links, three outcomes: linked.js leads out of the build and is refused, inside.js
    // leads to a file within it and is served, and style.css.br leads out, so style.css must be
    // sent uncompressed.
    fs::create_symlink(dir.path() / "secret.js", web() / "linked.js");
    fs::create_symlink(web() / "updraft.js", web() / "inside.js");
    fs::create_symlink(dir.path() / "secret.js", web() / "style.css.br");
    // %2e is a dot and %2f a slash, so "/sub/..%2f..%2fsecret.js" decodes to
    // "/sub/../../secret.js", which climbs out of sub and then out of the build. %00 puts a zero
    // byte into the name and %zz is no valid escape. The compressed siblings are on the list
    // because they may be sent in place of their file but not asked for by name.
    const char* refused[] = {
        "/../secret.js",
        "/%2e%2e/secret.js",
        "/sub/..%2f..%2fsecret.js",
        "/sub/%2e%2e%2f%2e%2e%2fsecret.js",
        "/linked.js",
        "/.hidden.js",
        "/README.md",
        "/build.sh",
        "/updraft.js.br",
        "/updraft.wasm.gz",
        "/sub",
        "/sub/",
        "//updraft.js",
        "/updraft%00.js",
        "/%zz.js",
        "/missing.js",
    };
    for (const char* path : refused) {
        auto answer = get(path);
        ASSERT_TRUE(answer) << path;
        // The same 404 as for /missing.js, so the answer does not tell a file that is withheld
        // from one that does not exist.
        EXPECT_EQ(answer->status, 404) << path;
        // The status alone would not show a body that gives something away: "secret" is the whole
        // text of secret.js, and "plain" begins the uncompressed files of the build.
        EXPECT_EQ(answer->body.find("secret"), std::string::npos) << path;
        EXPECT_EQ(answer->body.find("plain"), std::string::npos) << path;
    }
    EXPECT_EQ(get("/inside.js")->body, "plain updraft.js") << "a link that stays inside";
    auto css = get("/style.css", {{"Accept-Encoding", "br"}});
    EXPECT_EQ(css->body, "plain style.css") << "a sibling linked outside is not sent";
    EXPECT_FALSE(css->has_header("Content-Encoding"));
}

TEST_F(WebBuild, onlyGetAndHeadReadTheFiles) {
    auto post = client().Post("/updraft.html", "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    // Unlike the refused paths, this file is there and only the method is wrong, so the answer is
    // 405 and names the methods that work.
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
    auto head = client().Head("/");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    // "plain updraft.html" has 18 bytes; the length is announced although no body follows.
    EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(std::string("plain updraft.html").size()));
    EXPECT_TRUE(head->body.empty());
}

// The API, health, metrics and the promotion folder stay the server's own, even where the build
// holds a file of the same name.
TEST_F(WebBuild, theServersOwnPathsAreUnaffected) {
    EXPECT_FALSE(server->login().empty()) << "POST /api/v1/anonymous reaches the API";
    auto health = get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(get("/readyz")->get_header_value("Content-Type"), "application/json");
    // The first two exist as files in the build and /api is a folder there, yet the API must be
    // the one to answer.
    for (const char* path : {"/api/v1/shadow.json", "/api/v1/anonymous", "/api"}) {
        auto answer = get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json") << path;
        // The type proves little for shadow.json, since a served .json file has the same one; the
        // missing "plain" is what shows that the file was not sent.
        EXPECT_EQ(answer->body.find("plain"), std::string::npos) << path;
    }
    auto promoted = get("/promo/global.json");
    EXPECT_EQ(promoted->status, 200);
    EXPECT_EQ(promoted->body, R"({"folderName": "Comet"})");
    auto metrics = get("/metrics");
    EXPECT_EQ(metrics->status, 200);
    // Searched for rather than compared, because parameters may follow the type.
    EXPECT_NE(metrics->get_header_value("Content-Type").find("text/plain"), std::string::npos);
}

// The game opens the privacy policy and the terms from its backend: pages of the server's own,
// whatever the web root holds, with or without one.
TEST_F(WebBuild, thePrivacyPolicyAndTheTermsAreTheServersOwnPages) {
    // If the web root won over the server's page, the body would be this text and the title check
    // below would fail.
    write(web() / "privacy", "plain privacy");
    ServerFixture plain;
    httplib::Client withoutWebRoot("127.0.0.1", plain.port());
    for (const auto& [path, title] :
         {std::pair{"/privacy", "privacy policy"}, std::pair{"/terms", "terms of service"}}) {
        // The same checks run on both servers: the fixture's, whose web root holds a file named
        // privacy, and one without any web root.
        httplib::Result answers[] = {get(path), withoutWebRoot.Get(path)};
        for (const httplib::Result& answer : answers) {
            ASSERT_TRUE(answer) << path;
            EXPECT_EQ(answer->status, 200) << path;
            EXPECT_EQ(answer->get_header_value("Content-Type"), "text/html; charset=utf-8") << path;
            EXPECT_NE(answer->body.find(std::string("<title>Updraft: ") + title + "</title>"), std::string::npos)
                << path;
        }
        auto head = client().Head(path);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->status, 200);
        EXPECT_TRUE(head->body.empty());
    }
    // A POST to /updraft.html gets 405 because that file is in the build; these pages are not
    // files of it, and a POST to one is simply not found.
    EXPECT_EQ(client().Post("/privacy", "", "text/plain")->status, 404) << "only read";
}

TEST(WebFiles, aServerWithoutAWebRootServesNoPageAndAWrongFolderIsRefused) {
    ServerFixture plain;
    httplib::Client client("127.0.0.1", plain.port());
    auto answer = client.Get("/");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json") << "the API's answer, as before";
    // Thrown while the object is built, so a wrong folder is noticed before any server could use
    // it.
    EXPECT_THROW(WebFiles("/nowhere/web"), std::runtime_error);
    updraft::test::TempDir empty;
    EXPECT_THROW(WebFiles(empty.path()), std::runtime_error) << "a folder without the page is no web build";
}

TEST(WebFiles, theServerBinaryServesItsWebRootAndNamesAWrongOne) {
    updraft::test::TempDir folder;
    fs::create_directories(folder / "web");
    std::ofstream(folder / "web" / "updraft.html") << "the page";
    std::string database = (folder / "server.sqlite").string();

    // Port 0 lets the system pick a free port, so test programs can run side by side. This run and
    // the next are expected to end by themselves, with their exit code and output handed back.
    Finished missing = runServer({"--database", database, "--port", "0", "--web-root", (folder / "nowhere").string()});
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_NE(missing.output.find("the web root " + (folder / "nowhere").string() + " is not a folder"),
              std::string::npos)
        << missing.output;
    EXPECT_FALSE(fs::exists(database)) << "refused before any store is made";
    Finished noPage = runServer({"--database", database, "--port", "0", "--web-root", folder.path().string()});
    EXPECT_NE(noPage.exitCode, 0);
    EXPECT_NE(noPage.output.find("holds no updraft.html"), std::string::npos) << noPage.output;

    // The same database path as in the two refused runs, now with a folder that holds the page.
    // server.port is the port to call, since the command line only said 0.
    ServerProcess server({"--database", database, "--port", "0", "--web-root", (folder / "web").string()});
    httplib::Client client("127.0.0.1", server.port);
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "the page");
    EXPECT_EQ(page->get_header_value("Cross-Origin-Opener-Policy"), "same-origin");
    // The API must answer from the same process and port that serve the page.
    EXPECT_EQ(call(server.port, "/api/v1/anonymous", {{"time", timeNow()}}).body["result"], "success");
    // A requested stop must end in exit code 0, unlike the refusals above.
    EXPECT_EQ(server.stopGently(), 0);
}

} // namespace
} // namespace updraft::server::test
