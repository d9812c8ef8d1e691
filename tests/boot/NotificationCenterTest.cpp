/*
 * Pins down how the notification centre delivers: who is called, in what order, and what happens
 * when handlers change subscriptions or post again during a delivery. Observers append their name
 * to a shared journal, so one comparison checks both the set of calls and their order. Tests that
 * post twice clear the journal in between, which separates the effect on the running delivery from
 * the effect on the next one.
 */
#include "boot/NotificationCenter.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace updraft;
using updraft::test::LogCapture;

namespace {

// Observers that write "<who>" into a shared journal when called; some change the
// subscriptions from inside their handler.
struct Journal {
    std::vector<std::string> calls;
};

// Handlers whose names start with `onNoteAnd` journal the call first and then act on
// `nameToChange`, so the journal shows the call even when the action alters the list. Those that
// act on `other` need it set before the first post.
struct Observer {
    std::string who;
    Journal& journal;
    std::string nameToChange; // the notification the re-entrant handlers act on
    Observer* other = nullptr;

    void onNote(const void*, const std::any&) { journal.calls.push_back(who); }
    void onNoteAndUnsubscribe(const void* sender, const std::any& e) {
        onNote(sender, e);
        // The handler is built anew here, yet it matches the stored one, because equality rests on
        // the method and the target object.
        NotificationCenter::instance().RemoveObserver(selfRemoving(), nameToChange);
    }
    void onNoteAndSubscribeOther(const void* sender, const std::any& e) {
        onNote(sender, e);
        NotificationCenter::instance().AddObserver(other->plain(), nameToChange);
    }
    void onNoteAndRemoveOther(const void* sender, const std::any& e) {
        onNote(sender, e);
        NotificationCenter::instance().RemoveObserver(other->plain(), nameToChange);
    }
    void onNoteAndPostAgain(const void* sender, const std::any& e) {
        onNote(sender, e);
        // The journal's size stops the recursion: on the first call it is 1 and the post goes out,
        // on the nested call it is 2 and nothing more is sent. Clearing the journal arms it again.
        if (journal.calls.size() < 2) NotificationCenter::instance().PostNotification(nameToChange);
    }
    void onNoteAndSubscribeOtherOnSecondCall(const void* sender, const std::any& e) {
        onNote(sender, e);
        // When a poster precedes this observer, call 1 belongs to the inner delivery and call 2 to
        // the outer one, so the subscription is made after the inner delivery has ended. Later
        // calls count 3 and up and add nothing.
        if (++timesCalled == 2) NotificationCenter::instance().AddObserver(other->plain(), nameToChange);
    }

    NotificationHandler plain() { return NotificationHandler::method<&Observer::onNote>(*this); }
    NotificationHandler selfRemoving() { return NotificationHandler::method<&Observer::onNoteAndUnsubscribe>(*this); }

    int timesCalled = 0;
};

// Every test listens to names of its own, since the centre lives for the whole process.
class NotificationCenterTest : public ::testing::Test {
protected:
    NotificationCenter& center = NotificationCenter::instance();
    // Built from the running test's name, for example "Test.aHandlerSubscribedTwiceIsCalledOnce".
    std::string name = std::string("Test.") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Declared before the observers, which keep a reference to it.
    Journal journal;
    Observer first{"first", journal, name};
    Observer second{"second", journal, name};
    // Only their addresses matter, as sender identities; the values are not read.
    int senderA = 0, senderB = 0;
};

TEST_F(NotificationCenterTest, aHandlerSubscribedTwiceIsCalledOnce) {
    center.AddObserver(first.plain(), name);
    // Spelled out instead of using `plain()`, to show that two separately built handlers count as
    // one subscription.
    center.AddObserver(NotificationHandler::method<&Observer::onNote>(first), name);
    center.PostNotification(name);
    EXPECT_EQ(journal.calls, std::vector<std::string>{"first"});
    EXPECT_EQ(center.observerCount(name), 1u);
}

TEST_F(NotificationCenterTest, equalityIsTheMethodAndTheTargetObject) {
    center.AddObserver(first.plain(), name);
    center.AddObserver(second.plain(), name); // same method, other object: a subscription of its own
    // Subscribed under another name, so the removal below names a handler that exists in the
    // centre but not under `name`.
    center.AddObserver(NotificationHandler::method<&Observer::onNoteAndPostAgain>(first), name + ".other");
    EXPECT_EQ(center.observerCount(name), 2u);

    center.RemoveObserver(NotificationHandler::method<&Observer::onNoteAndPostAgain>(first), name);
    EXPECT_EQ(center.observerCount(name), 2u) << "another method of the same object removes nothing";
    center.RemoveObserver(first.plain(), name); // built afresh, equal to the first subscription
    center.PostNotification(name);
    EXPECT_EQ(journal.calls, std::vector<std::string>{"second"});
}

TEST_F(NotificationCenterTest, aLambdaIsNamedByItsTargetAndKey) {
    int calls = 0;
    auto counting = [&calls](const void*, const std::any&) { ++calls; };
    center.AddObserver(NotificationHandler::keyed(&first, "count", counting), name);
    center.AddObserver(NotificationHandler::keyed(&first, "count", counting), name);
    center.AddObserver(NotificationHandler::keyed(&second, "count", counting), name);
    center.PostNotification(name);
    // Three subscriptions give two calls: the repeated target and key collapse into one, and the
    // other target adds its own.
    EXPECT_EQ(calls, 2);
    // The empty lambda removes the counting one, since the body plays no part in equality. Only
    // `second` is left, which takes the count from 2 to 3.
    center.RemoveObserver(NotificationHandler::keyed(&first, "count", [](const void*, const std::any&) {}), name);
    center.PostNotification(name);
    EXPECT_EQ(calls, 3);
}

TEST_F(NotificationCenterTest, senderSubscriptionsHearOnlyTheirSenderAndComeFirst) {
    // Subscribing the any-sender observer first rules out plain subscription order as the
    // explanation for `first` being called before it.
    center.AddObserver(second.plain(), name);          // any sender, subscribed first
    center.AddObserver(first.plain(), name, &senderA); // A only
    struct Case {
        const void* sender;
        std::vector<std::string> expected;
        const char* reason;
    } cases[] = {
        {&senderA, {"first", "second"}, "A's own observers run before the any-sender ones"},
        {&senderB, {"second"}, "an observer of A does not hear B"},
        {nullptr, {"second"}, "a post without sender reaches only the any-sender observers"},
    };
    for (const Case& c : cases) {
        journal.calls.clear();
        center.PostNotification(name, c.sender);
        EXPECT_EQ(journal.calls, c.expected) << c.reason;
    }
}

TEST_F(NotificationCenterTest, theSenderAndTheArgumentReachTheHandler) {
    const void* seenSender = nullptr;
    std::string seenArgument;
    center.AddObserver(NotificationHandler::keyed(this, "see",
                                                  [&](const void* sender, const std::any& e) {
                                                      seenSender = sender;
                                                      // The cast needs the exact stored type and throws
                                                      // otherwise, which is why the post below wraps its
                                                      // text in a `std::string` instead of passing a
                                                      // literal.
                                                      seenArgument = std::any_cast<std::string>(e);
                                                  }),
                       name);
    center.PostNotification(name, &senderA, std::string("payload"));
    EXPECT_EQ(seenSender, &senderA);
    EXPECT_EQ(seenArgument, "payload");
}

TEST_F(NotificationCenterTest, aHandlerThatUnsubscribesItselfStillLetsTheOthersRun) {
    center.AddObserver(first.selfRemoving(), name);
    center.AddObserver(second.plain(), name);
    center.PostNotification(name);
    // `second` follows the observer that removes itself, so it would be the one skipped if the
    // removal shifted the list being walked.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"first", "second"}));
    journal.calls.clear();
    center.PostNotification(name);
    EXPECT_EQ(journal.calls, std::vector<std::string>{"second"}) << "gone from the next post";
}

TEST_F(NotificationCenterTest, aHandlerAddedDuringDeliveryWaitsForTheNextPost) {
    first.other = &second;
    center.AddObserver(NotificationHandler::method<&Observer::onNoteAndSubscribeOther>(first), name);
    center.PostNotification(name);
    // `second` is already subscribed by now, but this delivery keeps to the list as it stood when
    // the post began.
    EXPECT_EQ(journal.calls, std::vector<std::string>{"first"});
    journal.calls.clear();
    center.PostNotification(name);
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(NotificationCenterTest, aHandlerRemovedDuringDeliveryIsStillCalledIfItsTurnHasNotCome) {
    first.other = &second;
    // `first` must be subscribed ahead of `second`, so that the removal happens while `second` is
    // still waiting for its turn.
    center.AddObserver(NotificationHandler::method<&Observer::onNoteAndRemoveOther>(first), name);
    center.AddObserver(second.plain(), name);
    center.PostNotification(name);
    // A removed observer can thus get one more call, so it has to stay alive until the running
    // delivery ends.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"first", "second"}));
    journal.calls.clear();
    center.PostNotification(name);
    EXPECT_EQ(journal.calls, std::vector<std::string>{"first"});
}

// A handler that posts its own name again walks the same list twice at once: a change made
// after the inner delivery ended must still go to a copy, not into the list the outer one walks.
TEST_F(NotificationCenterTest, aPostFromInsideADeliveryKeepsTheOuterListIntact) {
    Observer poster{"poster", journal, name};
    first.other = &second;
    // The order matters: the poster runs before `first`, so the whole inner delivery is over
    // before the outer one reaches `first`.
    center.AddObserver(NotificationHandler::method<&Observer::onNoteAndPostAgain>(poster), name);
    center.AddObserver(NotificationHandler::method<&Observer::onNoteAndSubscribeOtherOnSecondCall>(first), name);
    center.PostNotification(name);
    // Inner delivery: poster, first; then the outer one goes on with first, which subscribes second.
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"poster", "poster", "first", "first"}));
    journal.calls.clear();
    center.PostNotification(name);
    // `second` is now in the list from the start, so it is heard in both deliveries. The inner one
    // gives "poster", "first", "second", and the outer one then resumes with "first", "second".
    EXPECT_EQ(journal.calls, (std::vector<std::string>{"poster", "poster", "first", "second", "first", "second"}));
}

TEST_F(NotificationCenterTest, invalidArgumentsAreLoggedAndIgnored) {
    LogCapture log;
    // One valid subscription is made up front, so that a bad call which wrongly removed or
    // notified something would be noticed.
    center.AddObserver(first.plain(), name);
    struct Case {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[&] { center.AddObserver(NotificationHandler{}, name); }, "Can't add a null event handler for notification, "},
        {[&] { center.AddObserver(first.plain(), ""); }, "Can't observe an unnamed notification"},
        {[&] { center.RemoveObserver(NotificationHandler{}, name); },
         "Can't remove a null event handler for notification, "},
        {[&] { center.RemoveObserver(first.plain(), ""); }, "A notification name is required to stop observation"},
        {[&] { center.PostNotification(""); }, "A notification name is required"},
    };
    for (const Case& c : cases) {
        log.clear();
        c.call();
        // Asserting the count first keeps the index below in range when nothing was logged.
        ASSERT_EQ(log.lines().size(), 1u) << c.line;
        // `rfind` with position 0 matches only at the start, so this checks a prefix and leaves
        // room for text after it, such as the notification's name.
        EXPECT_EQ(log.lines()[0].rfind(c.line, 0), 0u) << log.lines()[0];
    }
    EXPECT_TRUE(journal.calls.empty()) << "nothing was called";
    EXPECT_EQ(center.observerCount(name), 1u) << "the one valid subscription is untouched";
}

TEST_F(NotificationCenterTest, unknownNamesAndMissingSubscriptionsAreQuiet) {
    LogCapture log;
    center.PostNotification(name + ".never");
    center.RemoveObserver(first.plain(), name + ".never");
    center.AddObserver(first.plain(), name);
    center.RemoveObserver(second.plain(), name);
    // The same handler and name, but with a sender: the any-sender subscription is a different one
    // and stays.
    center.RemoveObserver(first.plain(), name, &senderA);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(center.observerCount(name), 1u);
}

TEST_F(NotificationCenterTest, emptyEntriesStayUntilClean) {
    center.AddObserver(first.plain(), name);
    center.AddObserver(first.plain(), name, &senderA);
    center.RemoveObserver(first.plain(), name);
    center.RemoveObserver(first.plain(), name, &senderA);
    // Both the any-sender and the sender list are empty now, yet the name keeps its entry, because
    // removal doesn't tidy up after itself.
    EXPECT_TRUE(center.hasEntry(name));
    center.PostNotification(name, &senderA);
    EXPECT_TRUE(journal.calls.empty());

    center.Clean();
    EXPECT_FALSE(center.hasEntry(name));
    center.AddObserver(first.plain(), name);
    center.PostNotification(name);
    EXPECT_EQ(journal.calls, std::vector<std::string>{"first"}) << "a cleaned name can be observed again";
}

TEST_F(NotificationCenterTest, cleanKeepsNamesThatStillHaveObservers) {
    center.AddObserver(first.plain(), name);
    center.AddObserver(first.plain(), name, &senderA);
    center.RemoveObserver(first.plain(), name, &senderA);
    // The any-sender list still holds `first`, so the name survives, while the emptied list for
    // `senderA` counts 0.
    center.Clean();
    EXPECT_TRUE(center.hasEntry(name));
    EXPECT_EQ(center.observerCount(name), 1u);
    EXPECT_EQ(center.observerCount(name, &senderA), 0u);
}

TEST_F(NotificationCenterTest, theExtensionsPostAsTheObjectAndSubscribeToAnySender) {
    const void* seenSender = nullptr;
    auto see =
        NotificationHandler::keyed(this, "see", [&](const void* sender, const std::any&) { seenSender = sender; });
    // With no sender given at the end, the subscription hears any sender, as the post from
    // `senderA` shows.
    NotificationExtensions::AddObserver(&senderB, see, name); // senderB is not the sender key
    NotificationExtensions::PostNotification(&senderA, name);
    EXPECT_EQ(seenSender, &senderA);
    EXPECT_EQ(center.observerCount(name), 1u);
    EXPECT_EQ(center.observerCount(name, &senderB), 0u);

    // The last argument does restrict the sender, so this subscription is kept under `senderA` and
    // not under the any-sender key.
    NotificationExtensions::AddObserver(&senderB, first.plain(), name, &senderA);
    NotificationExtensions::PostNotification(&senderA, name, 7);
    EXPECT_EQ(journal.calls, std::vector<std::string>{"first"});
    // Removal has to name the same sender as the subscription did; without it, `first` would stay
    // under `senderA`.
    NotificationExtensions::RemoveObserver(&senderB, first.plain(), name, &senderA);
    NotificationExtensions::RemoveObserver(&senderB, see, name);
    EXPECT_EQ(center.observerCount(name), 0u);
    EXPECT_EQ(center.observerCount(name, &senderA), 0u);
}

TEST_F(NotificationCenterTest, anExceptionFromAHandlerReachesThePosterAndLeavesTheCentreUsable) {
    center.AddObserver(
        NotificationHandler::keyed(this, "throw", [](const void*, const std::any&) { throw std::runtime_error("x"); }),
        name);
    // The centre doesn't swallow the exception, so whoever posts has to be ready for what a
    // handler throws.
    EXPECT_THROW(center.PostNotification(name), std::runtime_error);
    center.RemoveObserver(NotificationHandler::keyed(this, "throw", [](const void*, const std::any&) {}), name);
    center.AddObserver(first.plain(), name);
    // Posting under the same name again shows that the interrupted delivery left nothing behind
    // that blocks later changes or calls.
    center.PostNotification(name);
    EXPECT_EQ(journal.calls, std::vector<std::string>{"first"});
}

} // namespace
