/*
 * Hands finished HTTP transfers from whatever thread they end on to the main thread. A started
 * request is noted in `pending` and submitted to the transport; publish queues its answer under a
 * lock, and beginFrame empties that queue and fills in the handles. A separate parser turns HTTP
 * dates into Unix seconds.
 */
#include "HttpClient.h"

#include "platform/net/HttpTransport.h"

#include <cstdio>
#include <ctime>
#include <set>
#include <utility>

namespace updraft {

int64_t parseHttpDate(const std::string& text) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char weekday[4] = {}, month[4] = {}, zone[4] = {};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    // %n is not counted among the 8 conversions; comparing its position with the length refuses
    // trailing text, so "... GMT+1" gives -1.
    if (std::sscanf(text.c_str(), "%3[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d %3s%n", weekday, &day, month, &year,
                    &hour, &minute, &second, zone, &consumed) != 8 ||
        static_cast<size_t>(consumed) != text.size() || std::string_view(zone) != "GMT")
        return -1;
    int monthIndex = -1;
    for (int i = 0; i < 12; ++i)
        if (std::string_view(month) == months[i]) monthIndex = i;
    // Second 60 admits a leap second, which timegm carries into the next minute. Refusing years
    // before 1970 keeps -1 free to mean failure.
    if (monthIndex < 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60 || year < 1970) return -1;
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = monthIndex;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    return static_cast<int64_t>(timegm(&utc));
}

namespace {
std::set<const HttpClient*>& allClients() {
    static std::set<const HttpClient*> clients;
    return clients;
}
} // namespace

HttpClient::HttpClient() : transport(makeHttpTransport()) { allClients().insert(this); }

HttpClient::~HttpClient() { allClients().erase(this); }

size_t HttpClient::inFlightInAll() {
    size_t count = 0;
    for (const HttpClient* client : allClients()) count += client->inFlight();
    return count;
}

std::shared_ptr<HttpTransfer> HttpClient::start(HttpRequest request) {
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->transferId = nextId++;
    // Only a weak reference is kept: if the caller drops the handle, the answer is discarded, yet
    // the transfer counts as in flight until it finishes.
    pending.emplace(transfer->transferId, transfer);
    transport->submit(transfer->transferId, std::move(request));
    return transfer;
}

void HttpClient::cancel(HttpTransfer& transfer) {
    if (transfer.done || transfer.cancelled) return;
    transfer.cancelled = true;
    // With the entry gone, an answer already queued finds no match in beginFrame.
    pending.erase(transfer.transferId);
    transport->cancel(transfer.transferId);
}

void HttpClient::beginFrame() {
    for (auto& [id, response] : transport->takeFinished()) {
        auto it = pending.find(id);
        if (it == pending.end()) continue; // cancelled meanwhile
        if (auto transfer = it->second.lock()) {
            transfer->answer = std::move(response);
            transfer->done = true;
        }
        pending.erase(it);
    }
}

bool HttpClient::waitForFinished(std::chrono::milliseconds limit) { return transport->waitForFinished(limit); }

std::vector<std::pair<uint64_t, HttpResponse>> HttpTransport::takeFinished() {
    std::vector<std::pair<uint64_t, HttpResponse>> arrived;
    std::lock_guard guard(lock);
    // The swap leaves the queue empty, so each answer is handed out once.
    arrived.swap(finished);
    return arrived;
}

bool HttpTransport::waitForFinished(std::chrono::milliseconds limit) {
    std::unique_lock guard(lock);
    // The condition is tested before sleeping, so an answer already queued returns true at once.
    return finishedSignal.wait_for(guard, limit, [this] { return !finished.empty(); });
}

void HttpTransport::publish(uint64_t id, HttpResponse response) {
    {
        std::lock_guard guard(lock);
        finished.emplace_back(id, std::move(response));
    }
    finishedSignal.notify_all();
}

} // namespace updraft
