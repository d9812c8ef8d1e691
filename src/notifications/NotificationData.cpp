/*
 * Builds a reminder from a content node, handing it back only after the title, then the body, has
 * been found non-empty.
 */
#include "NotificationData.h"

#include "course/ContentReader.h"

namespace updraft {

NotificationData NotificationData::fromContent(const ContentNode& node) {
    node.allowOnly({"title", "body"});
    NotificationData data{node.member("title").text(), node.member("body").text()};
    if (data.title.empty()) node.member("title").fail("a reminder needs a title");
    if (data.body.empty()) node.member("body").fail("a reminder needs a body");
    return data;
}

} // namespace updraft
