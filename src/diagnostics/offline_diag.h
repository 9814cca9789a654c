#pragma once
// The Offline Diagnostics dialogue: questions the local unit and remote units ("REM" and the
// unit ID) for diagnostics ("AS") and network statistics ("NS"), clears them, reads the channel
// switch and the RSSI, sends a test tone and redirects channel 8. One exchange at a time: every
// press is a request of the exchange, and one made while busy (or before the opening's reads are
// done) waits there for the end of the open exchange. Results go into the station table and the
// displays, and to the save file.
//
// Every command goes out, and every reply comes in, through one ReplyExchange on the primary
// port: a record reaches the dialogue only as part of the reply to its own command line (a
// late reply to an earlier command or unit, the copy answered after a resend, another
// window's reply never does). Every command is a request of that exchange: the operator's
// presses, each next step of a sequence, the switch query and the level poll. The exchange
// sends a request only once nothing more is owed to the dialogue's earlier lines (a command
// given up, a copy left over after a resend) and the line has then been quiet a response time,
// so a late reply is never taken for the next command or unit. On that the dialogue adds that
// a reading comes from one whole reply: the 42 bytes of a diagnostics reply; every entry of a
// statistics reply whose records follow on one another and hold whole entries; the value of
// "RSSI" and "CSWITCH" only from a closing record that carries one. A reply that lost a record
// gives no reading, and the command goes again at once (one of its resends).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/diag_settings.h"
#include "wiring/dialogue_links.h"
#include "wiring/window_interfaces.h"
#include "params/diag_parsers.h"
#include "programming/reply_exchange.h"
#include "serial/comm_form.h"

namespace k45 {

struct FilePlaces;
struct ModemParameters;
struct Services;
class classComm;
class Timer;

inline constexpr int kMaxStatsEntries = 33;
inline constexpr int kOfflineRxWords = 1025;
inline constexpr int kStationProgressWords = 186;

// What the reply machine waits for.
enum class OfflineReplyState : std::int32_t {
    Idle = 0,
    AwaitingParameters = 1,
    SwitchQueryDue = 2,         // parameters received, "CSWITCH" not yet sent
    AwaitingDiagnostics = 3,    // data records of an "AS" reply
    AwaitingClearDiagsAck = 4,  // "AR"
    AwaitingStatistics = 5,     // data records of an "NS" reply
    AwaitingClearStatsAck = 6,  // "NR"
    AwaitingSwitch = 7,
    AwaitingRssi = 8,
    AwaitingDiagnosticsEnd = 9,  // end record after the diagnostics data
    AwaitingReplyAck = 10,       // final acknowledgement of an "AS" or "NS" reply
    AwaitingToneAck = 11,
    AwaitingChannelAck = 12,
    AwaitingEndTestAck = 13,  // "T0"
};

// The running sequence of Get Diags / Stats.
enum class OfflineSequence : std::int32_t {
    None = 0,
    Diagnostics = 1,      // of the one unit asked for, or of the local unit at the start of a list scan
    ListDiagnostics = 2,  // of a station of the remote ID list
    Statistics = 3,
};

struct StationEntry {
    bool diagValid = false;
    bool statsValid = false;
    std::uint32_t stationId = 0;
    std::int16_t masterRssi = 0;
    DiagnosticsRecord diagnostics;
    std::array<RemoteStatsEntry, kMaxStatsEntries> stats{};
    std::int16_t statsCount = 0;  // entries of this station's latest statistics reply
};

// What the window shows; the window redraws from it when told.
struct OfflineDisplay {
    std::string localId = "0";
    bool optionLocal = true;
    bool optionRemoteList = false;  // else "Selected Remote ID"
    std::vector<std::string> remoteIds;
    int remoteSelected = -1;
    std::string remoteText;
    int diagSelect = 2;  // Current, Low, High
    std::string battery, analogVcc, temperature, rssiLevel, fwdPwr, revPwr, preambleGood, preambleTotal, preambleDcd;
    std::vector<std::pair<std::string, int>> statsList;  // text, entry index
    int statsSelected = -1;
    std::string idTruncated, statsRssi, statsTemp, statsBatt, statsFwdPwr, statsRevPwr;
    int channelIndex = 7;  // entries "1".."8"
    std::string channelWarning;
    std::string switchSetting;
    int txTime = 1;
    std::string currentLevel = "---- dBm";
    int levelPercent = 0;
    int progress = 0;
};

// The window's own settings, kept in its settings section.
struct OfflineDiagSettings {
    std::int16_t txToneTime = 5;   // seconds
    std::string offlineDiagsFile;  // the save file last chosen
};

class OfflineDiagView {
public:
    virtual ~OfflineDiagView() = default;
    virtual bool IsActiveChild() const = 0;
    virtual void DisplayChanged() = 0;
    // The window closes itself (end test answered or given up).
    virtual void CloseWindow() = 0;
};

class OfflineDiagDialogue : public CommForm, public ParmsClient {
public:
    static constexpr int kResponseMs = 1000;
    static constexpr int kPollMs = 750;
    static constexpr int kToneMsPerSecond = 1075;

    // The primary port is read from the services' slot at each use (start-up fills it after the
    // window exists); the current parameters are the ones the parameter reader fills.
    OfflineDiagDialogue(DialogueLinks links, const DiagSettings& diagSettings, OfflineDiagView& view);
    ~OfflineDiagDialogue() override;
    OfflineDiagDialogue(const OfflineDiagDialogue&) = delete;
    OfflineDiagDialogue& operator=(const OfflineDiagDialogue&) = delete;

    // Load takes the tone time of the settings (1..60 s, else 1); the unload keeps the one in
    // use, and the Save button the file chosen.
    OfflineDiagSettings settings() const { return settings_; }
    void setSettings(const OfflineDiagSettings& settings) { settings_ = settings; }

    // ---- life cycle, the exchange and the buttons (offline_diag.cpp)
    void Load();
    void Activate();
    void Deactivate();
    void Unload();
    bool loaded() const { return load_.loaded(); }

    void UpdateParms(bool parmsWereFound) override;
    // The port's device was lost: the open command ends at once, given up (the end test closes
    // the window), and a running sequence with it.
    void PortLost() override;

    void GetDiagsStats();
    void Stop();
    void ClearDiags();
    void ClearStats();
    void TxTone();
    void ChangeChannel();
    void EndTest();

    // ---- the replies (offline_replies.cpp)
    void RxSRecordData(std::int16_t rxSRecordIndex, const ReplyPart& part) override;
    void RxReplyJudged(std::int16_t rxSRecordIndex, const ReplyPart& part) override {
        RxSRecordData(rxSRecordIndex, part);
    }

    // ---- the small controls, which choose what is shown (offline_display.cpp)
    void SetLocal(bool local);
    void SetRemoteList(bool list);
    void SelectRemote(int index);
    void TypeRemote(const std::string& text);
    void SelectDiagSet(int index);
    void SelectStatsEntry(int index);
    void SelectChannel(int index);
    void SetTxTime(int seconds);

    // ---- the save file (offline_save.cpp)
    // The Save button; the chosen name replaces the settings' offlineDiagsFile.
    void SaveClicked();
    // One station line of the save file.
    std::string FormatStationLine(int k) const;
    static std::string SaveHeader();

    // ---- the state, for the window and tests
    const OfflineDisplay& display() const { return d_; }
    const std::vector<StationEntry>& stations() const { return stations_; }
    OfflineReplyState replyState() const { return replyState_; }
    OfflineSequence sequenceMode() const { return sequenceMode_; }
    bool localToneOn() const { return localToneOn_; }
    std::int16_t resendCount() const { return exchange_.resends(); }
    // A command waits in the exchange: behind the open one, or for a quiet line.
    bool requestsWaiting() const { return exchange_.anyWaiting(); }

private:
    // ---- life cycle, the exchange and the presses (offline_diag.cpp)
    // Timers.
    void TimerResponseTick();
    void TimerDiagnosticsTick();
    void TimerTxDisplayTick();
    void RestartResponse();
    void StopResponse();

    // The exchange: a command goes out as a new exchange, to the local unit or to `id`.
    void Issue(bool local, std::uint32_t id, const std::string& command);
    void IssueByte(bool local, std::uint32_t id, const std::string& command, std::int16_t value);
    // The open command once more (its same line); false when it has to be given up.
    bool ResendCommand();
    // The command's line, at once; its resends counted in the status bar where its word's are.
    void IssueLine(const std::string& line, const std::string& command);
    ReplyExchange::Hooks ExchangeHooks(const DialogueLinks& links);
    // The reply ended without a whole reading: the command goes again, or is given up.
    void ResendIncomplete();
    // The open command ends, answered or given up.
    void FinishCommand(bool answered);
    // The end test went unanswered: the operator hears of it and the window closes.
    void EndTestUnanswered();

    // The exchange's requests: they go in this order when several wait. The opening's switch
    // query and a sequence's next step go before the presses, the level poll after them.
    enum class Request {
        SwitchQuery = 0,
        NextStep,
        GetDiags,
        ClearDiags,
        ClearStats,
        ChangeChannel,
        TxTone,
        EndTest,
        Poll,
    };
    // An operator's press: made while the window was active, it goes when its turn comes,
    // active or not then.
    void AskPress(Request press, std::function<void()> start);
    void AskSwitchQuery();
    // The start of a command to the unit the options name (Clear Diags, Clear Stats, Tx Tone,
    // Change Channel): a remote target needs a real ID. True when the command goes out, to
    // targetLocal_ / targetId_.
    bool BeginUnitCommand();
    // The steps of the presses, run by the exchange when nothing else is open.
    void StartClearDiags();
    void StartClearStats();
    void StartTxTone();
    void StartChangeChannel(std::int16_t confirmed);
    void StartEndTest();
    // A single command went out: a fresh exchange waits for its answer, no sequence runs.
    void AwaitReply(OfflineReplyState awaited);

    // ---- the scan and its targets (offline_sequence.cpp)
    std::optional<std::uint32_t> LocalId() const;
    std::optional<std::uint32_t> RemoteTargetId(bool quiet = false);
    int StationOfRemote(std::uint32_t id);
    int remoteCount() const { return static_cast<int>(d_.remoteIds.size()); }

    void StartDiagnostics();
    // The sequence's next command, once the exchange lets it go: "NS" to the unit just asked,
    // the next station of a list scan, or nothing more.
    void SequenceStep();
    // The sequence ends where it stands, its start's selection restored.
    void EndSequence();
    // "NS" to the station just asked, when its diagnostics came (else the scan goes on).
    void RequestNetworkStats();
    // The next station of a list scan, or the scan's end.
    void NextListStation();
    // The exchange is over: the sequence's next step and the presses that wait may go.
    void EndCommand();
    // Back to the remote the sequence started on, with its stored results on display.
    void RestoreStartSelection();

    // ---- the replies (offline_replies.cpp)
    void TakeData(const CommandReply& got);
    void TakeEnd(const ReplyPart& part);
    void TakeClose(const SRecordMessage& rec, const ReplyPart& part);
    // Statistics: the reply's data bytes as they come; at its end, the station's entries when
    // they came whole, else the command once more (false).
    void AppendStats(const SRecordMessage& rec, const ReplyPart& part);
    bool StoreWholeStats(const ReplyPart& part);

    // ---- the displays (offline_display.cpp)
    void RebuildRemoteIdList();
    void ShowSelectedStation();
    void ShowDiagnostics(const DiagnosticsRecord& r);
    void ClearDiagnosticsDisplay();
    void FillStatsList(int k);
    void ShowRemoteStats(const RemoteStatsEntry& e);
    void ClearStatsDisplay();
    void ClearStatsLabels();
    void SetProgressWords();
    void Changed();

    const FilePlaces& files_;
    const ModemParameters& current_;
    const Services& services_;
    const DialogueLinks links_;  // for the main window's services
    classComm* const& port_;  // the services' primary slot
    classComm& primary_() const { return *port_; }
    const DiagSettings& diagSettings_;
    OfflineDiagView& view_;
    ReplyExchange exchange_;
    std::unique_ptr<Timer> timerDiagnostics_;
    std::unique_ptr<Timer> timerTxDisplay_;

    OfflineDiagSettings settings_;
    OfflineDisplay d_;
    std::vector<StationEntry> stations_;
    std::vector<std::uint32_t> extraIds_;  // typed remote IDs with a station after the listed ones
    LoadToken load_;
    OfflineReplyState replyState_ = OfflineReplyState::Idle;
    OfflineSequence sequenceMode_ = OfflineSequence::None;
    bool scanList_ = false;
    bool parmsRequested_ = false;
    bool localToneOn_ = false;
    bool selectEventsOn_ = true;
    bool stopRequested_ = false;
    std::array<std::int16_t, kOfflineRxWords> rxWords_{};
    int wordCount_ = 0;
    // The statistics reply under way: its bytes (all, also those beyond rxWords_), where its next
    // record should stand, and whether a record is missing between two that came.
    int statsBytes_ = 0;
    std::int64_t statsNextAddress_ = 0;
    bool statsGap_ = false;
    int stationIndex_ = 0;
    int savedRemoteIndex_ = -1;
    std::string savedRemoteText_;
    int stationsExpected_ = 1;
    double progressWords_ = 0;
    std::uint32_t lastLocalId_ = 0;
    std::int16_t lastPortNumber_ = 0;
    DiagnosticsRecord diagRecord_;
    // Target of the single command being started (Clear Diags / Stats, tone, channel).
    bool targetLocal_ = true;
    std::uint32_t targetId_ = 0;
    // The local tone the open "TONE" asks for: its time runs again with a resend.
    int toneMs_ = 0;
};

}  // namespace k45
