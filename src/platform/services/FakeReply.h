#pragma once

namespace updraft {

// How a fake service answers an asynchronous call: at once inside the call, with success or
// failure, or not until the test answers the pending call itself.
enum class FakeReply { Answer, Fail, Wait };

} // namespace updraft
