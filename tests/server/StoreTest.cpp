// The behaviour every store promises, run on each of them: the embedded SQLite file and a
// PostgreSQL database of the tests' own.
#include "TestPostgres.h"

#include "server/api/Crypto.h"
#include "server/store/PostgresStore.h"
#include "server/store/SqliteStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace updraft::server {
namespace {

enum class Kind { Sqlite, Postgres };

// Runs every TEST_P below once per Kind. gtest builds a new fixture object for each run, so each
// starts on an empty folder or a new database and may reuse tokens, signatures and identities that
// other tests use too.
class StoreTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::Postgres) {
            UPDRAFT_NEED_POSTGRES(pg);
            // The url has to be set before open() is called, as open() connects with it. It then
            // stays the same for the whole test, which is what lets a later open() find the same
            // data.
            url = pg->newDatabase();
        }
        store = open();
    }

    // Another store object on the same data, as a restarted (or a second) server has.
    std::unique_ptr<Store> open() {
        if (GetParam() == Kind::Postgres) return std::make_unique<PostgresStore>(PostgresStore::Options{.url = url});
        // The path is fixed within the test's folder, so each call opens the same file rather than
        // a new one.
        return std::make_unique<SqliteStore>(SqliteStore::Options{.file = folder / "server.sqlite"});
    }

    // Hands the store the digest of the token, never the token itself, so tests look the account
    // up again with sha256(token). The default time of 1 suits tests that do not measure from the
    // account's creation; those that do pass their own.
    int64_t newAccount(const std::string& token, int64_t now = 1) {
        return store->createAccount("Pilot", sha256(token), now).id;
    }
    // An account with saved progress that holds the identity google:g.
    int64_t identityOwnerWithProgress() {
        // The identity is linked without a proof, so no key is pinned to it. Its tokens are
        // "owner" and its used signature "sig-1", which a test calling this should not reuse for
        // the same account.
        int64_t owner = newAccount("owner");
        EXPECT_EQ(store->saveProgress(owner, R"({"coins":5})", "sig-1", 5), SignedWrite::Stored);
        store->associate({.accountId = owner, .platform = "google", .platformId = "g", .now = 5});
        return owner;
    }

    // Declared before the store on purpose: members are destroyed in reverse order, so the store
    // lets go of its SQLite file before the folder is destroyed.
    updraft::test::TempDir folder;
    std::string url;
    std::unique_ptr<Store> store;
};

// Gives the suffix of each test's name. gtest wants it unique and made of letters and digits, so a
// new Kind needs its own name here as well as a value in the instantiation below.
std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
    return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
}

INSTANTIATE_TEST_SUITE_P(EachStore, StoreTest, ::testing::Values(Kind::Sqlite, Kind::Postgres), kindName);

// The default rule, for tests that are not about plausibility: with it the thread test stores
// scores of 7000 about 100 s after the account was made.
constexpr ScoreRule noRule{};

TEST_P(StoreTest, keepsItsDataAcrossOpensAndFindsTokensByDigestOnly) {
    int64_t id = newAccount("token-a", 100);
    store->setConfig("show_ads", "1");
    // The first store is closed before the second opens, so what is read afterwards comes from the
    // stored data and not from the first object's memory.
    store.reset();
    store = open();
    auto account = store->accountForToken(sha256("token-a"));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->id, id);
    EXPECT_FALSE(store->accountForToken("token-a")) << "a token is found by its digest only";
    std::map<std::string, std::string> config;
    // Copied into a map for lookup by key. A missing key reads as an empty string there, so it
    // fails the comparisons below instead of throwing.
    for (const auto& entry : store->config()) config[entry.key] = entry.value;
    EXPECT_EQ(config["show_ads"], "1") << "the defaults do not come back over an admin's value";
    EXPECT_EQ(config["show_ads_skippable"], "10") << "a new store starts with the pacing defaults";
    EXPECT_TRUE(store->removeConfig("show_ads"));
    EXPECT_FALSE(store->removeConfig("show_ads"));
}

// With t0 there are 31 sign-ins, more than the cap, so some tokens do end. What is promised is
// that a device in use is not among them.
TEST_P(StoreTest, signInsNeverEndOtherDevicesTokensButRevocationEndsThemAll) {
    int64_t id = newAccount("t0");
    AssociationRequest request{.accountId = id, .platform = "google", .platformId = "g", .now = 2};
    store->associate(request);
    // Without this touch t0 would be the oldest never-used token and the first to go once the cap
    // is passed.
    ASSERT_TRUE(store->touchToken(sha256("t0"), 2)); // the first device is in use
    for (int i = 1; i <= 30; ++i)
        ASSERT_EQ(store->retrieve("google", "g", std::nullopt, sha256("t" + std::to_string(i)), 3).outcome,
                  RetrieveOutcome::Found);
    EXPECT_TRUE(store->accountForToken(sha256("t0"))) << "the first device still signed in after 30 others";
    // The return value counts the tokens that were still live, so it shows that the cap was held
    // as well as that the revocation worked.
    EXPECT_EQ(store->revokeTokens(id), Store::maxLiveTokens) << "the first and the newest sign-ins, up to the cap";
    for (int i = 0; i <= 30; ++i) EXPECT_FALSE(store->accountForToken(sha256("t" + std::to_string(i)))) << i;
}

// Sign-ins nobody goes on with (a proof sent again and again) cannot pile up tokens, nor sign out
// the devices in use: past the cap the never-used tokens go first, oldest first.
TEST_P(StoreTest, anAccountKeepsAtMostItsCapOfTokensEndingThoseNotInUseFirst) {
    int64_t id = newAccount("t0", 1);
    EXPECT_EQ(store->accountForToken(sha256("t0"))->tokenUsedAt, 0) << "never used yet";
    ASSERT_TRUE(store->touchToken(sha256("t0"), 2));
    EXPECT_FALSE(store->touchToken(sha256("unknown"), 2));
    store->associate({.accountId = id, .platform = "google", .platformId = "g", .newToken = sha256("a"), .now = 2});
    for (int i = 1; i <= 30; ++i) {
        // The issue time rises by one with each sign-in, from 3 for t1 to 32 for t30, so "oldest"
        // has one clear answer; a, issued at 2, comes before them all.
        ASSERT_EQ(store->retrieve("google", "g", std::nullopt, sha256("t" + std::to_string(i)), 2 + i).outcome,
                  RetrieveOutcome::Found);
        if (i == 5) {
            ASSERT_TRUE(store->touchToken(sha256("t5"), 100)); // a second device, in use
        }
    }
    // Reopened so that the issue and use times checked next are the stored ones.
    store.reset();
    store = open();
    auto first = store->accountForToken(sha256("t0"));
    ASSERT_TRUE(first) << "the first device, in use";
    EXPECT_EQ(first->tokenIssuedAt, 1);
    EXPECT_EQ(first->tokenUsedAt, 2);
    EXPECT_EQ(store->accountForToken(sha256("t5"))->tokenUsedAt, 100) << "the second device, in use";
    EXPECT_FALSE(store->accountForToken(sha256("a"))) << "the oldest never used";
    for (int i = 1; i <= 12; ++i) {
        // t5 falls in the range of ended tokens but was touched, so it is left out here and
        // checked above.
        if (i == 5) continue;
        EXPECT_FALSE(store->accountForToken(sha256("t" + std::to_string(i)))) << i;
    }
    for (int i = 13; i <= 30; ++i) EXPECT_TRUE(store->accountForToken(sha256("t" + std::to_string(i)))) << i;
    EXPECT_EQ(store->revokeTokens(id), Store::maxLiveTokens);
}

TEST_P(StoreTest, theFirstProofPinsTheIdentitysKey) {
    int64_t id = newAccount("t0");
    // Both keys have the same type and length, so only their bytes can tell them apart.
    IdentityKey mine{"ed25519", std::string(32, 'm')}, theirs{"ed25519", std::string(32, 't')};
    mine.publicKey[3] = '\0'; // keys are bytes, not text
    AssociationRequest request{.accountId = id, .platform = "google", .platformId = "g", .proof = mine, .now = 2};
    ASSERT_EQ(store->associate(request).outcome, AssociationOutcome::Associated);
    EXPECT_EQ(store->retrieve("google", "g", mine, sha256("t1"), 3).outcome, RetrieveOutcome::Found);
    EXPECT_EQ(store->retrieve("google", "g", theirs, sha256("t2"), 3).outcome, RetrieveOutcome::KeyRefused);
    EXPECT_EQ(store->retrieve("google", "g", std::nullopt, sha256("t3"), 3).outcome, RetrieveOutcome::KeyRefused)
        << "a pinned identity is never retrieved without its proof";
    // A refused retrieve must not leave its token behind, or the caller would be signed in despite
    // the refusal.
    EXPECT_FALSE(store->accountForToken(sha256("t2")));
    EXPECT_FALSE(store->accountForToken(sha256("t3")));
    EXPECT_TRUE(store->unlinkIdentity("google", "g"));
    // The key that was refused before now gets NotFound instead of KeyRefused, which shows that no
    // pin outlived the link.
    EXPECT_EQ(store->retrieve("google", "g", theirs, sha256("t4"), 3).outcome, RetrieveOutcome::NotFound)
        << "unlinking forgets the identity and its key";
}

// An identity held by another account takes two calls: the first answers Conflict and leaves a
// reminder for promptSeconds, the second, made in time, carries out its replace. FromBackend signs
// the caller in to the owner's account; FromLocal moves the identity to the caller's account.
TEST_P(StoreTest, anotherPlayersIdentityIsAskedAboutFirstThenResolvedEitherWay) {
    int64_t owner = identityOwnerWithProgress();
    int64_t caller = newAccount("caller");
    AssociationRequest ask{.accountId = caller,
                           .platform = "google",
                           .platformId = "g",
                           .replace = Replace::FromBackend,
                           .newToken = sha256("switched"),
                           .now = 10,
                           .promptSeconds = 600};
    EXPECT_EQ(store->associate(ask).outcome, AssociationOutcome::Conflict);
    EXPECT_FALSE(store->accountForToken(sha256("switched"))) << "a refused association issues nothing";
    // The reminder is in the store: a second server (here a second store object) resolves it.
    auto other = open();
    // 10 s after the question and well within the 600 s, so this call counts as the answer.
    ask.now = 20;
    AssociationResult switched = other->associate(ask);
    EXPECT_EQ(switched.outcome, AssociationOutcome::SwitchedToExisting);
    EXPECT_EQ(switched.account.id, owner);
    // The new token belongs to the account switched to, not to the caller that sent the request.
    EXPECT_EQ(store->accountForToken(sha256("switched"))->id, owner);

    // The switch left the identity with its owner, so the same caller can now try the other
    // direction from the start.
    AssociationRequest move = ask;
    move.replace = Replace::FromLocal;
    move.newToken = sha256("moved");
    move.now = 30;
    EXPECT_EQ(store->associate(move).outcome, AssociationOutcome::Conflict) << "each answer needs its question";
    // The last question was asked at 30 and holds for 600 s, so 631 is one second too late. That
    // call asks again, and the next one, at the same time, resolves it.
    move.now = 30 + 601;
    EXPECT_EQ(store->associate(move).outcome, AssociationOutcome::Conflict) << "the reminder expired: asked anew";
    EXPECT_EQ(store->associate(move).outcome, AssociationOutcome::Associated);
    EXPECT_EQ(store->retrieve("google", "g", std::nullopt, sha256("later"), 700).account.id, caller);
}

// The origin decides whether a reminder matters. An Automatic request gets Conflict however often
// it is repeated, while a Player request is itself the answer and needs no earlier call.
TEST_P(StoreTest, theGamesOwnTryNeverResolvesAQuestionAndThePlayersAnswerDoesAtOnce) {
    int64_t owner = identityOwnerWithProgress();
    int64_t caller = newAccount("caller");
    AssociationRequest automatic{.accountId = caller,
                                 .platform = "google",
                                 .platformId = "g",
                                 .replace = Replace::FromBackend,
                                 .origin = AssociationOrigin::Automatic,
                                 .newToken = sha256("switched"),
                                 .now = 10,
                                 .promptSeconds = 600};
    // The repeats come 10 s apart, inside the 600 s in which a second call would otherwise have
    // resolved the question.
    for (int64_t now : {10, 20, 30}) {
        automatic.now = now;
        EXPECT_EQ(store->associate(automatic).outcome, AssociationOutcome::Conflict) << now;
    }
    EXPECT_FALSE(store->accountForToken(sha256("switched")));

    AssociationRequest answer = automatic;
    answer.origin = AssociationOrigin::Player;
    answer.now = 5000; // long after any reminder
    AssociationResult switched = store->associate(answer);
    EXPECT_EQ(switched.outcome, AssociationOutcome::SwitchedToExisting);
    EXPECT_EQ(switched.account.id, owner);
}

// Ann is the free choice and Bea the one change, so Cid is refused. Sending Ann twice gives
// Unchanged and does not spend the change, or Bea would have been refused already.
TEST_P(StoreTest, theNameIsChosenOnceFreeThenChangedOnce) {
    int64_t id = newAccount("t");
    EXPECT_EQ(store->rename(id, "Ann").outcome, RenameOutcome::Renamed);
    EXPECT_EQ(store->rename(id, "Ann").outcome, RenameOutcome::Unchanged);
    EXPECT_EQ(store->rename(id, "Bea").outcome, RenameOutcome::Renamed);
    RenameResult refused = store->rename(id, "Cid");
    EXPECT_EQ(refused.outcome, RenameOutcome::AlreadyRenamed);
    // A refusal still returns the account, with the name it keeps.
    EXPECT_EQ(refused.account.name, "Bea");
    store->setPushId(id, "push-1");
    EXPECT_EQ(store->accountForToken(sha256("t"))->pushId, "push-1");
}

// One submission counts on two boards, its week's and the all-time one, and each keeps one row per
// account. Ann's 500 from last week therefore leads the all-time board, while this week she has
// only 100 and comes third.
TEST_P(StoreTest, boardsKeepEachAccountsBestHigherFirstThenWhoReachedItFirst) {
    int64_t week = 1766361600, lastWeek = week - 7 * 86400;
    int64_t ann = newAccount("a"), bea = newAccount("b"), cid = newAccount("c");
    int n = 0;
    auto submit = [&](int64_t account, int64_t value, int64_t weekStart) {
        // Each call gets its own signature and a later time, from sig-1 at 101 to sig-6 at 106. A
        // repeated signature would be refused as a replay, and equal times would leave ties
        // undecided: Bea reaches 300 at 102 and Cid at 103.
        ++n;
        return store->submitScore(account, "single", value, weekStart, "sig-" + std::to_string(n), 100 + n, noRule);
    };
    submit(ann, 500, lastWeek);
    submit(bea, 300, week);
    submit(cid, 300, week);
    submit(bea, 200, week); // lower: Bea keeps 300 and her place before Cid
    submit(cid, 300, week); // equal: Cid does not overtake
    submit(ann, 100, week);
    auto allTime = store->topScores("single", allTimePeriod, 25);
    ASSERT_EQ(allTime.size(), 3u);
    EXPECT_EQ(allTime[0].accountId, ann);
    EXPECT_EQ(allTime[0].score, 500);
    EXPECT_EQ(allTime[1].accountId, bea);
    EXPECT_EQ(allTime[2].accountId, cid);
    auto thisWeek = store->topScores("single", week, 2);
    ASSERT_EQ(thisWeek.size(), 2u) << "the limit holds";
    EXPECT_EQ(thisWeek[0].accountId, bea);
    EXPECT_EQ(store->topScores("single", lastWeek, 25).size(), 1u);
    EXPECT_TRUE(store->topScores("double", allTimePeriod, 25).empty());

    // The result tells whether anything changed, so banning twice or naming an unknown account
    // gives false.
    EXPECT_TRUE(store->setBanned(bea, true, 200));
    EXPECT_FALSE(store->setBanned(bea, true, 200)) << "banned already";
    EXPECT_TRUE(store->accountForToken(sha256("b"))->banned);
    EXPECT_EQ(store->topScores("single", week, 25).front().accountId, cid) << "a banned account is hidden";
    EXPECT_TRUE(store->setBanned(bea, false, 201));
    EXPECT_FALSE(store->setBanned(987654, true, 201)) << "no such account";
    EXPECT_GT(store->removeScores(ann), 0);
    EXPECT_EQ(store->removeScores(ann), 0);
    // Bea leads again after the ban is lifted, so a ban hides her scores without deleting them,
    // unlike removeScores.
    EXPECT_EQ(store->topScores("single", allTimePeriod, 25).front().accountId, bea);
}

// Signatures are remembered per account, across scores and progress alike. Only a write that was
// stored uses one up.
TEST_P(StoreTest, aSignatureIsTakenOnceAndARefusedWriteChangesNothing) {
    int64_t id = newAccount("t", 1000);
    int64_t week = 1766361600;
    EXPECT_EQ(store->submitScore(id, "single", 10, week, "sig", 1010, noRule).outcome, SignedWrite::Stored);
    EXPECT_EQ(store->submitScore(id, "single", 99, week, "sig", 1011, noRule).outcome, SignedWrite::Replayed);
    EXPECT_EQ(store->saveProgress(id, "{}", "sig", 1012), SignedWrite::Replayed)
        << "a signature is used up whatever it signed";
    int64_t otherAccount = newAccount("u", 1000);
    EXPECT_EQ(store->saveProgress(otherAccount, "{}", "sig", 1012), SignedWrite::Stored)
        << "the same signature from another account is its own";

    ScoreRule rule{.pointsPerSecond = 2, .slackSeconds = 0};
    // The ceiling starts from the 10 points stored at 1010, which also shows that the replayed 99
    // did not count.
    ScoreWrite tooHigh = store->submitScore(id, "single", 31, week, "sig-2", 1020, rule);
    EXPECT_EQ(tooHigh.outcome, SignedWrite::Implausible) << "10 + 2 points a second for 10 s is 30";
    EXPECT_EQ(tooHigh.allowed, 30);
    EXPECT_EQ(store->submitScore(id, "single", 30, week, "sig-2", 1020, rule).outcome, SignedWrite::Stored)
        << "an implausible score does not use its signature up";
    EXPECT_EQ(store->topScores("single", week, 25).front().score, 30);
    // The replayed save stored nothing, so this account has no progress at all rather than an
    // empty one.
    EXPECT_EQ(store->progress(id), std::nullopt);
    EXPECT_EQ(store->progress(otherAccount), "{}");
}

// The rule's slack covers requests that overtook each other once; it is not granted afresh at
// every submission, and time left unclimbed pays it back.
TEST_P(StoreTest, theScoreRulesSlackIsSpentOnceAndPaidBackByTime) {
    int64_t id = newAccount("pace", 1000);
    int64_t week = 1766361600;
    ScoreRule rule{.pointsPerSecond = 10, .slackSeconds = 60};
    // The signature is passed in, unlike on the boards test, so that a refused score can be sent
    // again under the same one.
    auto submit = [&](int64_t value, int64_t now, const std::string& signature) {
        return store->submitScore(id, "single", value, week, signature, now, rule);
    };
    // 10 s after the account was made, 10 s of climbing and the 60 s of slack.
    EXPECT_EQ(submit(701, 1010, "s1").outcome, SignedWrite::Implausible);
    // 10 points a second for 10 s plus 60 s gives 700, so the limit itself is accepted and one
    // point more is not.
    EXPECT_EQ(submit(700, 1010, "s1").outcome, SignedWrite::Stored);
    // 5 s later only those 5 s more: the slack is spent.
    ScoreWrite next = submit(800, 1015, "s2");
    EXPECT_EQ(next.outcome, SignedWrite::Implausible);
    // 700 + 10 * 5 = 750. Granting the slack afresh would have allowed 1350 here.
    EXPECT_EQ(next.allowed, 750);
    EXPECT_EQ(submit(750, 1015, "s3").outcome, SignedWrite::Stored);
    // A lower score climbs less than the time allows: the rest pays the slack back.
    EXPECT_EQ(submit(100, 1115, "s4").outcome, SignedWrite::Stored);
    // The climb is counted from the last score stored, 100, and not from the best, 750. The 100 s
    // before it paid back the 60 s of slack but no more than that, so the ceiling is 100 + 10 *
    // (10 + 60) = 800 and this asks for 801.
    ScoreWrite after = submit(100 + 10 * 70 + 1, 1125, "s5");
    EXPECT_EQ(after.allowed, 100 + 10 * 70) << "10 s and the whole slack again";
    EXPECT_EQ(after.outcome, SignedWrite::Implausible);
}

// A batch is known by its account, device and number together, so a client that got no answer can
// send it again without doubling its events.
TEST_P(StoreTest, anAnalyticsBatchIsStoredOnceWhateverStoreReceivesItAgain) {
    int64_t id = newAccount("a");
    AnalyticsBatch batch{.accountId = id, .device = "d1", .batch = 7, .records = {}, .now = 10};
    batch.records.push_back({"1", "events", "run_end", R"({"event":"run_end","level":1})"});
    batch.records.push_back({"2", "events", "run_end", R"({"event":"run_end","level":2})"});
    batch.records.push_back({"3", "engine", "fps", R"({"event":"fps"})"});
    EXPECT_EQ(store->addAnalyticsBatch(batch), BatchWrite::Stored);
    auto again = open(); // another server, or this one restarted
    EXPECT_EQ(again->addAnalyticsBatch(batch), BatchWrite::AlreadyStored);
    batch.device = "d2";
    EXPECT_EQ(again->addAnalyticsBatch(batch), BatchWrite::Stored) << "batch numbers are per device";
    // Lines come back in the order they were stored: both of d1, then both of d2. The repeated d1
    // batch would have made six.
    EXPECT_EQ(store->analyticsLines("events", "run_end"),
              (std::vector<std::string>{R"({"event":"run_end","level":1})", R"({"event":"run_end","level":2})",
                                        R"({"event":"run_end","level":1})", R"({"event":"run_end","level":2})"}));
    EXPECT_EQ(store->analyticsLines("engine", "fps").size(), 2u);
    // Both names must match: fps was recorded under engine, so asking for it under events finds
    // nothing.
    EXPECT_TRUE(store->analyticsLines("events", "fps").empty());
}

TEST_P(StoreTest, analyticsPastTheCapAreRefusedAndExpiredOnesRemovedInPieces) {
    int64_t id = newAccount("a");
    // Each record's text holds only its batch number, so the lines left after a removal show which
    // batches they came from. Age goes by receivedAt, passed as the batch's now.
    auto batchOf = [&](int64_t number, int events, int64_t receivedAt) {
        AnalyticsBatch batch{
            .accountId = id, .device = "d1", .batch = number, .records = {}, .now = receivedAt, .eventCap = 8};
        for (int i = 0; i < events; ++i)
            batch.records.push_back({"t", "events", "run_end", "{\"batch\":" + std::to_string(number) + "}"});
        return batch;
    };
    auto lines = [&] { return store->analyticsLines("events", "run_end"); };
    EXPECT_EQ(store->addAnalyticsBatch(batchOf(1, 3, 10)), BatchWrite::Stored);
    EXPECT_EQ(store->addAnalyticsBatch(batchOf(2, 3, 20)), BatchWrite::Stored);
    EXPECT_EQ(store->addAnalyticsBatch(batchOf(3, 3, 100)), BatchWrite::Full) << "9 events would pass the cap of 8";
    // A known batch is recognised before the cap is looked at. Otherwise these three events on top
    // of the six held would answer Full, and the client would keep sending what is already stored.
    EXPECT_EQ(store->addAnalyticsBatch(batchOf(1, 3, 10)), BatchWrite::AlreadyStored) << "a stored one is known";
    EXPECT_EQ(store->analyticsEventsHeld(), 6);
    // 6 + 2 = 8 just reaches the cap and is accepted. The refused attempt did not record number 3,
    // or this would answer AlreadyStored.
    EXPECT_EQ(store->addAnalyticsBatch(batchOf(3, 2, 100)), BatchWrite::Stored) << "nothing of the refused one stayed";

    // Six events are older than 50: three of batch 1 and three of batch 2. The limit of 4 takes
    // all of batch 1 and one of batch 2, so a caller clearing everything repeats the call until it
    // returns 0.
    EXPECT_EQ(store->removeAnalyticsBefore(50, 4), 4) << "at most the limit, oldest first";
    EXPECT_EQ(lines(),
              (std::vector<std::string>{R"({"batch":2})", R"({"batch":2})", R"({"batch":3})", R"({"batch":3})"}));
    EXPECT_EQ(store->removeAnalyticsBefore(50, 4), 2) << "the rest of the expired";
    EXPECT_EQ(store->removeAnalyticsBefore(50, 4), 0) << "the young ones stay";
    EXPECT_EQ(lines(), (std::vector<std::string>{R"({"batch":3})", R"({"batch":3})"}));
    EXPECT_EQ(store->analyticsEventsHeld(), 2);
    // 2 held and 6 new make exactly 8 again.
    EXPECT_EQ(store->addAnalyticsBatch(batchOf(4, 6, 110)), BatchWrite::Stored) << "the removed ones made room";
    EXPECT_EQ(store->addAnalyticsBatch(batchOf(1, 1, 120)), BatchWrite::AlreadyStored)
        << "an expired batch's number is still known for a day";
    // Batch numbers outlive their events by the grace period, so the cutoff lies that much later
    // to reach them. The return value counts both kinds of row: 2 events of batch 3, 6 of batch 4
    // and the numbers 1 to 4.
    EXPECT_EQ(store->removeAnalyticsBefore(200 + analyticsBatchGraceSeconds, 100), 8 + 4)
        << "then the last events and the four batch numbers go";
    EXPECT_EQ(store->analyticsEventsHeld(), 0);
    // With its number forgotten, batch 1 is taken as new. The grace period is thus how long a
    // repeat is recognised after expiry.
    EXPECT_EQ(store->addAnalyticsBatch(batchOf(1, 1, 120)), BatchWrite::Stored);
}

// Eight threads share one store object, each writing 40 scores to its own account and making 40
// further accounts in between. Signatures and tokens carry the thread and step number, so no write
// can be refused as a repeat.
TEST_P(StoreTest, writesFromManyThreadsAtOnceAreAllKept) {
    constexpr int threads = 8, each = 40;
    std::vector<int64_t> accounts;
    for (int t = 0; t < threads; ++t) accounts.push_back(newAccount("t" + std::to_string(t)));
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < each; ++i) {
                // An exception leaving a thread's function would end the whole test program, so it
                // is counted as a failure instead.
                try {
                    std::string sig = std::to_string(t) + "-" + std::to_string(i);
                    if (store->submitScore(accounts[t], "single", t * 1000 + i, 1766361600, sig, 100 + i, noRule)
                            .outcome != SignedWrite::Stored)
                        ++failures;
                    store->createAccount("Extra", sha256("x" + sig), 100);
                } catch (const std::exception&) {
                    ++failures;
                }
            }
        });
    // Joined before anything is read, so the counts and the board below are final.
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(failures.load(), 0);
    auto board = store->topScores("single", allTimePeriod, 100);
    // The extra accounts submit no score, so only the eight first ones appear.
    ASSERT_EQ(board.size(), static_cast<size_t>(threads));
    for (const auto& row : board)
        EXPECT_EQ(row.score % 1000, each - 1) << "every account's last, highest score counted";
    // The last account made by the last thread, 7, at its last step, 39.
    EXPECT_TRUE(store->accountForToken(sha256("x7-39")));
    EXPECT_TRUE(store->canWrite());
}

} // namespace
} // namespace updraft::server
