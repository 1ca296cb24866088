#include "lorawan/thread_mqtt.h"

#include <algorithm>
#include <cstring>

namespace lorawan {

TThreadMQTT::TThreadMQTT(const std::string& host, uint16_t port, MqttEvents* events,
                         base::Clock& clock, base::MainThreadQueue& queue)
    : base::Thread(queue), clock_(clock), client_(clock), events_(events) {
    client_.SetServer(host, port);
    client_.SetStop(&wake_, [this] { return Terminated(); });
}

TThreadMQTT::~TThreadMQTT() {
    Terminate();
    WaitFor();
}

bool TThreadMQTT::RequestConnect(const MQTT_REGISTRATION_PARAMS& params) {
    if (tasks_.HasKind(kMqttJobConnect)) {
        return false;
    }
    {
        std::lock_guard lock(params_mutex_);
        params_ = params;
    }
    MQTT_TASK task;
    task.kind = kMqttJobConnect;
    tasks_.Push(task);
    wake_.Raise();
    return true;
}

void TThreadMQTT::RequestSubscribe(const std::string& topic) {
    MQTT_TASK task;
    task.kind = kMqttJobSubscribe;
    task.topic = topic;
    tasks_.Push(task);
    wake_.Raise();
}

void TThreadMQTT::RequestPublish(const std::string& topic, const void* data, size_t length) {
    MQTT_TASK task;
    task.kind = kMqttJobPublish;
    task.topic = topic;
    task.length = static_cast<int>(std::min(length, sizeof task.data));
    std::memcpy(task.data, data, static_cast<size_t>(task.length));
    tasks_.Push(task);
    wake_.Raise();
}

void TThreadMQTT::NotifyLink(bool connected) {
    connected_ = connected;
    Synchronize([this, connected] {
        if (MqttEvents* e = events_.load()) {
            e->MqttLinkChanged(connected);
        }
    });
}

bool TThreadMQTT::Backoff(int failures) {
    if (failures < 2) {
        return !Terminated();
    }
    const uint32_t wait = std::min(kMaxBackoffMs, kFirstBackoffMs << std::min(failures - 2, 5));
    // Queued jobs also raise the signal; they wait for the connection.
    return base::WaitUnlessStopped(clock_, wait, wake_, [this] { return Terminated(); });
}

void TThreadMQTT::ProcessJobs() {
    MQTT_TASK task;
    while (tasks_.Pop(task)) {
        if (Terminated()) {
            return;
        }
        const bool session = client_.State() == kMqttSession;
        switch (task.kind) {
            case kMqttJobConnect: {
                status_ = 4;
                MQTT_REGISTRATION_PARAMS p;
                {
                    std::lock_guard lock(params_mutex_);
                    p = params_;
                }
                if (client_.Connect(p.client_id, p.user, p.password, p.will_topic, p.will_qos,
                                    p.will_retain != 0, p.will_message)) {
                    connect_pending_ = true;
                }
                break;
            }
            case kMqttJobDisconnect:
                status_ = 5;
                if (session)
                    client_.Disconnect();
                break;
            case kMqttJobSubscribe:
                status_ = 6;
                if (session)
                    client_.Subscribe(task.topic);
                break;
            case kMqttJobUnsubscribe:
                status_ = 7;
                if (session)
                    client_.Unsubscribe(task.topic);
                break;
            case kMqttJobPublish:
                status_ = 8;
                if (session)
                    client_.Publish(task.topic, task.data, static_cast<size_t>(task.length), false);
                break;
            default:
                break;
        }
    }
}

void TThreadMQTT::Execute() {
    int failures = 0;  // connection attempts in a row that brought no session
    while (!Terminated()) {
        status_ = kMqttStatusStarting;
        ++attempts_;
        if (!client_.Open()) {
            status_ = kMqttStatusStartFailed;
            NotifyLink(false);
            Terminate();
            break;
        }
        bool up = false;
        while (true) {
            // Taken before the look: a later stop request ends the wait below.
            wake_.Take();
            if (Terminated()) {
                break;
            }
            if (client_.WaitOpen(kConnectWaitMs, wake_.Fd())) {
                up = true;
                break;
            }
            // A refused connection shows at once, a silent one after
            // kConnectWaitMs; a queued job's wake (before any session, rare)
            // waits again.
            if (client_.Tcp().LastError() != kErrTimedOut || !client_.Tcp().Woken()) {
                break;
            }
        }
        if (!up) {
            client_.Close();
            if (!Backoff(++failures)) {
                break;
            }
            continue;
        }
        NotifyLink(true);
        status_ = kMqttStatusLinkUp;
        bool had_session = false;
        bool lasted = false;  // the session has lasted kShortSessionMs
        uint32_t session_start = 0;
        uint32_t subacks_seen = client_.SubAcks();
        while (!Terminated()) {
            // Taken before the jobs are looked at, so a job queued after the
            // look (the SUBSCRIBE of a new session) ends the idle wait below
            // instead of waiting up to kIdleWaitMs behind it.
            wake_.Take();
            ProcessJobs();
            status_ = kMqttStatusLinkUp;
            if (Terminated()) {
                break;
            }
            if (!client_.Poll(message_)) {
                refusal_ = client_.ConnackCode();
                client_.Close();
                // Counted before the notification: the window names the cause.
                if (had_session) {
                    if (base::TimedOut(session_start, clock_.Tick(), kShortSessionMs)) {
                        lasted = true;
                        early_ends_ = 0;
                    } else {
                        ++early_ends_;
                    }
                }
                NotifyLink(false);
                break;
            }
            if (connect_pending_ && client_.State() == kMqttSession) {
                connect_pending_ = false;
                refusal_ = 0;
                had_session = true;
                session_start = clock_.Tick();
                connected_ = true;
                Synchronize([this] {
                    if (MqttEvents* e = events_.load()) {
                        e->MqttSessionChanged(true);
                    }
                });
            }
            if (had_session && !lasted &&
                base::TimedOut(session_start, clock_.Tick(), kShortSessionMs)) {
                lasted = true;
                failures = 0;
                if (early_ends_.exchange(0) >= kEarlyEndsWarning) {
                    Synchronize([this] {
                        if (MqttEvents* e = events_.load()) {
                            e->MqttSessionLasted();
                        }
                    });
                }
            }
            if (client_.SubAcks() != subacks_seen) {
                subacks_seen = client_.SubAcks();
                Synchronize([this] {
                    if (MqttEvents* e = events_.load()) {
                        e->MqttSubscribed();
                    }
                });
            }
            if (message_.length != 0) {
                Synchronize([this] {
                    if (MqttEvents* e = events_.load()) {
                        e->MqttMessageReceived(message_);
                    }
                });
                continue;  // more may be waiting: no pause in a burst
            }
            // Idle: wait for the broker, a job or a stop (at most
            // kIdleWaitMs) instead of waking every millisecond.
            client_.WaitForData(wake_.Fd(), kIdleWaitMs);
        }
        if (Terminated()) {
            break;
        }
        // A lost session is retried at once; failures in a row wait longer,
        // and a session that ended early is one of them.
        if (lasted) {
            failures = 0;
        } else if (!Backoff(++failures)) {
            break;
        }
    }
    if (client_.State() == kMqttSession) {
        client_.Disconnect();
    }
    client_.Close();
    status_ = kMqttStatusIdle;
    NotifyLink(false);
}

}  // namespace lorawan
