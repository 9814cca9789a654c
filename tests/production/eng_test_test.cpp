// The engineer test panel's dialogue and its remote control: the command parser as a table,
// the panel end to end in virtual time, and the remote control over an in-process link.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "base/converters.h"
#include "production/eng_remote.h"
#include "production/eng_test.h"
#include "production/panel_rig.h"
#include "programming/radio_off.h"

namespace k45::test {
namespace {

// Whole words; a number that does not parse reads as 0 and the command still stands.
TEST(RemoteCommandParser, TakesWholeWordsAndReadsWhatDoesNotParseAsZero) {
    // The parser is given a default-constructed locale; under it "450.125" reads with a point as
    // the decimal mark, which the cases below rely on.
    const LocaleInfo loc;
    struct Case {
        const char* text;
        std::optional<std::int32_t> freq;
        std::optional<std::pair<int, std::int32_t>> adjust;
        std::optional<int> txOn;
        // Expected flags for TXOFF, RSSI and AS; the app, topic and item names are checked apart
        // below, since a case has no field for them.
        bool txOff, rssi, status;
    };
    using A = std::pair<int, std::int32_t>;
    // Shorthand for an absent value, so each row reads across as freq, adjust, TXON mode, then the
    // three flags.
    constexpr auto none = std::nullopt;
    // Frequencies are MHz turned into Hz: "450.125" gives 450125000 and "99.999" gives 99999000,
    // while "5000" would be 5000000000, past the 2147483647 a 32-bit int holds, so it reads as 0.
    // An adjust with no index after the word takes index 0, a value that does not parse (or 70000)
    // reads as 0, "TXON 12" gives mode 1, and words that merely begin with a command name, such as
    // "TXONE", are ignored.
    const Case cases[] = {
        {"Freq=450.125 TXON 1 ", 450125000, none, 1, false, false, false},
        {"Adjust5=200 ", none, A{5, 200}, none, false, false, false},
        {"Adjust2=100 TXON 1 ", none, A{2, 100}, 1, false, false, false},
        {"Adjust 5=200 ", none, A{5, 200}, none, false, false, false},
        {"Adjust  0=-1 TXOFF ", none, A{0, -1}, none, true, false, false},
        {"TXON 2 Adjust 4=9", none, A{4, 9}, 2, false, false, false},
        {"TXOFF ", none, none, none, true, false, false},
        {"RSSI AS ", none, none, none, false, true, true},
        {"App=MASTER Topic=EngTest ", none, none, none, false, false, false},
        // What does not parse: 0, and the rest of the command as written.
        {"Freq=abc TXOFF ", 0, none, none, true, false, false},
        {"Freq=5000 ", 0, none, none, false, false, false},  // the Hz do not fit 32 bits
        {"Freq= ", 0, none, none, false, false, false},
        {"Freq=450.1.2 ", 0, none, none, false, false, false},
        {"Freq=99.999 ", 99999000, none, none, false, false, false},
        {"Adjust2=1x ", none, A{2, 0}, none, false, false, false},
        {"Adjust=5 ", none, A{0, 5}, none, false, false, false},
        {"Adjustx=7 ", none, A{0, 7}, none, false, false, false},
        {"Adjust1=70000 ", none, A{1, 0}, none, false, false, false},
        {"Adjust 5 =200 ", none, A{5, 200}, none, false, false, false},
        {"Adjust4=12abc TXOFF ", none, A{4, 0}, none, true, false, false},
        {"Adjust5 ", none, none, none, false, false, false},  // no "=": no adjust
        {"TXON x ", none, none, 0, false, false, false},
        {"TXON 12 ", none, none, 1, false, false, false},
        {"TXON ", none, none, 0, false, false, false},
        {"TXONE 1 XRSSI BASS ", none, none, none, false, false, false},
    };
    // Every field is compared for every row, and the command text goes into each failure message
    // so a failing row can be told apart.
    for (const Case& c : cases) {
        const RemoteCommand r = ParseRemoteCommand(c.text, loc);
        EXPECT_EQ(r.freqHz, c.freq) << c.text;
        EXPECT_EQ(r.adjust, c.adjust) << c.text;
        EXPECT_EQ(r.txOnMode, c.txOn) << c.text;
        EXPECT_EQ(r.txOff, c.txOff) << c.text;
        EXPECT_EQ(r.rssi, c.rssi) << c.text;
        EXPECT_EQ(r.status, c.status) << c.text;
    }
    // The three names are taken from a command that sets them and nothing else.
    const RemoteCommand names = ParseRemoteCommand("App=MASTER Topic=EngTest Item=labelDdeSrc ", loc);
    EXPECT_EQ(names.app, "MASTER");
    EXPECT_EQ(names.topic, "EngTest");
    EXPECT_EQ(names.item, "labelDdeSrc");
}

// ---- an in-process link: servers by application and topic, clients connect directly.
struct FakeLinks : LocalLinks {
    // A server is keyed by "application|topic"; it enters the owner's map only once listen is
    // called and leaves it on stop, so Server() in the fixture finds it only while it listens.
    struct Server : LinkServer {
        FakeLinks* owner;
        std::string key;
        bool on = false;
        std::map<std::string, std::string> items;
        // Every value set is appended here, repeats included, while items keeps only the latest
        // per item; Replies reads this list so that two equal replies in a row both show.
        std::vector<std::pair<std::string, std::string>> published;
        bool listen(std::string*) override {
            on = true;
            owner->servers[key] = this;
            return true;
        }
        bool listening() const override { return on; }
        void setItemValue(const std::string& item, const std::string& value) override {
            items[item] = value;
            published.emplace_back(item, value);
        }
        int connectionCount() const override { return 0; }
        void stop() override {
            on = false;
            owner->servers.erase(key);
        }
        // A server that stopped has already left the map, so the destructor erases only one that
        // is still listening.
        ~Server() override { if (on) owner->servers.erase(key); }
    };
    // A client owns nothing; it holds a raw back-pointer to the FakeLinks that made it, which must
    // outlive it.
    struct Client : LinkClient {
        FakeLinks* owner;
        std::string key, item;
        bool on = false;
        bool connect(const std::string& a, const std::string& t, std::string* error) override {
            key = a + "|" + t;
            // A connection succeeds when the key is among the partners or is a listening server:
            // "Marvessa|EngTest" fails until the test adds that partner, and then succeeds.
            on = owner->partners.count(key) > 0 || owner->servers.count(key) > 0;
            if (!on && error) *error = "nobody offers " + key;
            // The owner keeps the raw pointer of each client that connects, without owning it.
            if (on) owner->clients.push_back(this);
            return on;
        }
        bool connected() const override { return on; }
        // Commands are logged per "application|topic" key only while connected; a closed or
        // never-connected client logs nothing and returns false.
        bool execute(const std::string& command) override {
            if (on) owner->executed[key].push_back(command);
            return on;
        }
        // The advised item is only stored; the call succeeds exactly when the client is connected.
        bool advise(const std::string& i) override {
            item = i;
            return on;
        }
        void close() override { on = false; }
    };
    // The factory sets the back-pointer and the key, but the server registers itself only when
    // listen is called.
    std::unique_ptr<LinkServer> createServer(const std::string& a, const std::string& t) override {
        auto s = std::make_unique<Server>();
        s->owner = this;
        s->key = a + "|" + t;
        return s;
    }
    std::unique_ptr<LinkClient> createClient() override {
        auto c = std::make_unique<Client>();
        c->owner = this;
        return c;
    }
    // Listening servers by key, as raw pointers; each server removes its own entry.
    std::map<std::string, Server*> servers;
    // Only the presence of a key is read by connect; the count stored against it is never used.
    std::map<std::string, int> partners;  // topics partners offer
    // Commands each client executed, in order, under its "application|topic" key.
    std::map<std::string, std::vector<std::string>> executed;
    std::vector<Client*> clients;
};

// One view serves both the panel and the remote control, keeping the last text each setter was
// given so tests can read them after each call.
struct RecordingEngView : QuietPanelView<TestPanelView>, EngRemoteView {
    // xcvr starts as "Rx'ing", what the panel is expected to show before anything keys the radio.
    std::string tx, rx, status, destination, source, xcvr = "Rx'ing";
    std::vector<DiagnosticsTexts> diagnostics;
    // Counts calls rather than storing a state, so a test can see how many times the enable box
    // was cleared.
    int ddeCleared = 0;
    void SetXcvrStatus(const std::string& t) override { xcvr = t; }
    void ShowDiagnostics(const DiagnosticsTexts& t) override { diagnostics.push_back(t); }
    void SetFrequencyTexts(const std::string& t, const std::string& r) override { tx = t, rx = r; }
    void SetLinkStatus(const std::string& t) override { status = t; }
    void SetDestination(const std::string& t) override { destination = t; }
    void SetSource(const std::string& t) override { source = t; }
    void ClearDdeEnable() override { ++ddeCleared; }
    void SelectTransmitMode(TransmitMode) override {}
};

// Members are built in declaration order: the view, the dialogue, then links, then the remote
// control, which takes the dialogue and the view. The constructor hands the links to the state and
// points host.onClose at the dialogue's Unload.
class EngPanel : public PanelRig {
protected:
    EngPanel() {
        host.onClose = [this] { dlg.Unload(); };
        ctx.state.localLinks = &links;
        ctx.state.engineerFrequencies.rxFrequency = 450000000;
        // Both stored frequencies are 450 MHz, so the panel opens showing "450.000000".
        ctx.state.engineerFrequencies.txFrequency = 450000000;
    }
    // Loads the panel, starts the remote control listening, activates, then waits up to 20 s of
    // virtual time for the panel to go idle with at least one tune record written.
    void Open() {
        dlg.Load();
        ASSERT_TRUE(remote.Start(nullptr));
        dlg.Activate();
        ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle && !Sent("T1").empty(); },
                                       20000));
        // Clears what was published during opening, so Replies() holds only what later commands
        // produce.
        Server().published.clear();  // the item's first value
    }
    // std::map::at throws when nothing listens under "K45MR|EngTest", for instance before Open has
    // started the remote control.
    FakeLinks::Server& Server() { return *links.servers.at("K45MR|EngTest"); }
    // A partner's execute on our topic.
    void Execute(const std::string& text) { Server().onExecute(1, text); }
    // Only values of the "labelDdeSrc" item count as replies, in the order they were published.
    std::vector<std::string> Replies() {
        std::vector<std::string> r;
        for (const auto& p : Server().published)
            if (p.first == "labelDdeSrc") r.push_back(p.second);
        return r;
    }
    RecordingEngView view;
    EngTestDialogue dlg{Links(), view};
    FakeLinks links;
    EngRemoteControl remote{dlg, Links(), view};
};

// A typed Tx frequency reaches the record only on F5: "451.125" becomes 451125000 Hz in both Tx
// and synth fields and is shown back with six decimals.
TEST_F(EngPanel, OpensOnTheStoredFrequenciesAndSendsWhatIsTyped) {
    Open();
    EXPECT_EQ(view.rx, "450.000000");
    // The edit is followed by a wait for Idle, so F5 is not keyed while an earlier exchange is
    // still owed.
    dlg.FrequencyTextsEdited("451.125", "450.000000");
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    dlg.KeyDown({KeyCode::F5});
    EXPECT_EQ(dlg.tuneRecord().txFrequency, 451125000);
    EXPECT_EQ(dlg.tuneRecord().synthFrequency, 451125000);
    EXPECT_EQ(view.tx, "451.125000");
    EXPECT_EQ(Sent("T1").back(), TuneLine(dlg.tuneRecord()));
    dlg.Unload();  // close box: "T0", the frequencies kept for the next opening
    EXPECT_EQ(LastRadioCommand(), "T0");
    EXPECT_EQ(ctx.state.engineerFrequencies.txFrequency, 451125000);
}

// In every answer form the panel's records are acknowledged within the response time, its
// adjust sends go at once and are answered, diagnostics are shown and Close ends the test.
class EngPanelForms : public EngPanel, public ::testing::WithParamInterface<AnswerForm> {};

// The modem answers in the form under test, with a diagnostics block whose byte 7 should show as
// "-88 dBm" and byte 41 as a DCD count of "5".
TEST_P(EngPanelForms, RecordsAreAcknowledgedAdjustsGoAtOnceDiagnosticsShownAndTheTestEnds) {
    modem.answerIn(GetParam());
    SimulatedModem::DiagBlock block{};
    block[2] = 1;
    block[7] = 88;  // the current RSSI
    block[41] = 5;  // the DCD counter
    modem.diagBlock = block;
    Open();
    auto settle = [&] { return sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000); };
    for (const KeyCode key : {KeyCode::F5, KeyCode::F6}) {
        ASSERT_TRUE(settle());
        dlg.KeyDown({key});
        EXPECT_EQ(dlg.dialogState(), TestPanelState::AwaitingAck);
        // Each of F5 and F6 must leave the panel awaiting its acknowledgement and be acknowledged
        // within 200 ms.
        EXPECT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 200))
            << (key == KeyCode::F5 ? "F5" : "F6");
    }
    // The adjust keys and the direct value send at once; the modem answers each.
    ASSERT_TRUE(settle());
    // Counts taken before the adjusts, so the writes and answers they cause can be measured
    // against them.
    const std::size_t records = Sent("T1").size();
    const std::size_t answered = modem.sentBytes.size();
    dlg.AdjustSelectChanged(AdjustValue::Power);
    dlg.KeyDown({KeyCode::PageUp});
    dlg.AdjustSelectChanged(AdjustValue::FrontEnd);
    dlg.DirectAdjust(300);
    // PgUp on the power value and the direct front-end value each write a tune record at once,
    // without waiting for the other's acknowledgement: two records more.
    EXPECT_EQ(Sent("T1").size(), records + 2);
    EXPECT_EQ(Sent("T1").back(), TuneLine(dlg.tuneRecord()));
    // A direct value of 300 is stored as 255.
    EXPECT_EQ(dlg.tuneRecord().frontEndValue, 255);
    // 200 ms is enough for the modem to answer at least one of the adjusts' writes.
    sched.advance(200);
    EXPECT_GT(modem.sentBytes.size(), answered);
    // A direct Rx gain is a full send, acknowledged like F5.
    ASSERT_TRUE(settle());
    // A direct Rx gain, unlike PgUp on it, sends the whole record and waits for its
    // acknowledgement like F5.
    dlg.AdjustSelectChanged(AdjustValue::RxGain);
    dlg.DirectAdjust(12);
    EXPECT_EQ(dlg.dialogState(), TestPanelState::AwaitingAck);
    EXPECT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 200));
    // Cleared so that only diagnostics shown after the adjusts are checked.
    view.diagnostics.clear();
    ASSERT_TRUE(sched.advanceUntil([&] { return !view.diagnostics.empty(); }, 3000));
    EXPECT_EQ(view.diagnostics.back().rssiLevel, "-88 dBm");
    EXPECT_EQ(view.diagnostics.back().preambleDcd, "5");
    ASSERT_TRUE(settle());
    dlg.CloseButton();
    // Close must unload the panel within 200 ms after one "T0", and no box may be shown along the
    // way.
    ASSERT_TRUE(sched.advanceUntil([&] { return !dlg.loaded(); }, 200));
    EXPECT_EQ(Sent("T0").size(), 1u);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// One run per answer form in kAnswerForms, each named by FormName.
INSTANTIATE_TEST_SUITE_P(AnswerForms, EngPanelForms, ::testing::ValuesIn(kAnswerForms), FormName);

// The Rx gain set to 255 from the remote side, PgUp wraps it to 0 and sends "POTGAIN00"; the Tx
// deviation set to 0, PgDn wraps it to 255 and sends "POTDEVFF". Pot commands write no tune
// record; Ctrl+PgDn on CN/FC does.
TEST_F(EngPanel, AdjustKeysSendPotCommandsOrTheTuneRecordAtOnce) {
    Open();
    dlg.AdjustSelectChanged(AdjustValue::RxGain);
    dlg.RemoteAdjust(AdjustValue::RxGain, 255);
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    const std::size_t t1 = Sent("T1").size();
    dlg.KeyDown({KeyCode::PageUp});
    EXPECT_EQ(dlg.tuneRecord().rxGainAdj, 0);
    EXPECT_EQ(Sent("POTGAIN").back(), "POTGAIN00");
    dlg.AdjustSelectChanged(AdjustValue::TxDeviation);
    dlg.RemoteAdjust(AdjustValue::TxDeviation, 0);
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    dlg.KeyDown({KeyCode::PageDown});
    EXPECT_EQ(Sent("POTDEV").back(), "POTDEVFF");
    // The record count was taken after the Rx gain remote adjust, so only the Tx deviation remote
    // adjust adds one here.
    EXPECT_EQ(Sent("T1").size(), t1 + 1);  // only the Tx deviation remote adjust's full send
    dlg.AdjustSelectChanged(AdjustValue::CnFc);
    dlg.KeyDown({.code = KeyCode::PageDown, .ctrl = true});
    EXPECT_EQ(Sent("T1").size(), t1 + 2);
}

// F7 keys the radio at once and writes "BALANCE08" exactly 1000 ms later.
TEST_F(EngPanel, F7KeysAModulationBalanceOf8Seconds) {
    Open();
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    dlg.KeyDown({KeyCode::F7});
    const std::int64_t at = sched.nowMs();
    EXPECT_TRUE(IsSet(dlg.tuneRecord().txSelected));
    ASSERT_TRUE(sched.advanceUntil([&] { return !Sent("BALANCE").empty(); }, 2000));
    EXPECT_EQ(Sent("BALANCE")[0], "BALANCE08");
    EXPECT_EQ(sched.nowMs() - at, 1000);
}

// The radio keyed and then given up, its unkey unanswered: the adjust keys, the direct value, the
// partner's "Adjust" and F7 write nothing to the radio while the unkey is owed; the unkey goes
// first, and what waited follows its acknowledgement unkeyed, with no balance.
TEST_F(EngPanel, SendsAfterTheRadioWasGivenUpWaitForTheUnkeyAndNeverKeyIt) {
    // follows is the prefix of the line expected right after the unkey's acknowledgement.
    struct Case {
        const char* what;
        AdjustValue select;
        std::function<void()> act;
        const char* follows;  // the line that goes after the unkey
    };
    const Case cases[] = {
        {"PgUp on the power value", AdjustValue::Power, [this] { dlg.KeyDown({KeyCode::PageUp}); }, "T1"},
        {"Ctrl+PgDn on CN/FC", AdjustValue::CnFc,
         [this] { dlg.KeyDown({.code = KeyCode::PageDown, .ctrl = true}); }, "T1"},
        {"direct front-end value", AdjustValue::FrontEnd, [this] { dlg.DirectAdjust(77); }, "T1"},
        {"the partner's Adjust4=9", AdjustValue::Power, [this] { Execute("Adjust4=9"); }, "T1"},
        {"PgUp on the Rx gain", AdjustValue::RxGain, [this] { dlg.KeyDown({KeyCode::PageUp}); }, "POTGAIN"},
        {"F7", AdjustValue::Power, [this] { dlg.KeyDown({KeyCode::F7}); }, "T1"},
    };
    // Every box the panel raises is answered OK, so none blocks the run.
    dialogs.answerAllBoxes(MsgAnswer::OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        dlg.AdjustSelectChanged(c.select);
        ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
        // The F5 tune record and the end-test are silenced, so the panel gives up on the keyed
        // record and its unkey goes unanswered.
        modem.addFault({ModemFault::Silence, ModemStep::Tune, 0, 1});
        modem.addFault({ModemFault::Silence, ModemStep::EndTest, 0, -1});
        dlg.KeyDown({KeyCode::F5});
        // A box appears once the panel has given up on the keyed record.
        ASSERT_TRUE(sched.advanceUntil([&] { return !dialogs.boxes.empty(); }, 5000));
        EXPECT_EQ(view.xcvr, "Rx'ing");
        const std::size_t mark = hostWrites().size();
        c.act();
        // For 4 s after the action every host write must be an unkey; the action itself writes
        // nothing yet.
        sched.advance(4000);
        for (std::size_t i = mark; i < hostWrites().size(); ++i) EXPECT_EQ(Line(hostWrites()[i].bytes), "T0");
        // The modem answers again: the unkey first, then what waited, unkeyed.
        modem.clearFaults();
        const std::size_t answered = hostWrites().size();
        ASSERT_TRUE(sched.advanceUntil([&] { return dialogs.boxes.back().text == kTxOffLaterText; }, 3000));
        ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 1000));
        sched.advance(1500);
        std::vector<std::string> after;
        for (std::size_t i = answered; i < hostWrites().size(); ++i) after.push_back(Line(hostWrites()[i].bytes));
        ASSERT_GE(after.size(), 2u);
        EXPECT_EQ(after[0], "T0");
        // The line after the unkey starts with the case's follows prefix; F7 writes a tune record
        // but leaves txSelected unset and no balance is sent.
        EXPECT_EQ(after[1].rfind(c.follows, 0), 0u) << after[1];
        EXPECT_FALSE(IsSet(dlg.tuneRecord().txSelected));
        if (std::string(c.follows) == "T1") {
            EXPECT_EQ(after[1], TuneLine(dlg.tuneRecord()));
        }
        EXPECT_TRUE(Sent("BALANCE").empty());
        EXPECT_EQ(view.xcvr, "Rx'ing");
        // Told once that it may still transmit, again for the action that waited, then that it is off.
        std::vector<std::string> told;
        for (const auto& b : dialogs.boxes) told.push_back(b.text);
        // The expected boxes, in this order: may-still-transmit twice, then the transmitter-off
        // notice.
        EXPECT_EQ(told, (std::vector<std::string>{kMayTransmitText, kMayTransmitText, kTxOffLaterText}));
        // Each case starts clean: boxes cleared, the panel unloaded, the remote control stopped
        // and 3 s of virtual time passed before the next Open.
        dialogs.boxes.clear();
        dlg.Unload();
        remote.Stop();
        sched.advance(3000);
    }
}

// Remote values are stored as signed bytes where the field takes one: Rx gain -1 becomes 255,
// power 257 becomes 1, and RSSI cal 200 becomes 200-256 = -56 while 300 becomes 300-256 = 44.
TEST_F(EngPanel, RemoteAdjustValuesFollowTheTable) {
    Open();
    struct Case { AdjustValue which; std::int32_t v; std::int16_t TuneRecord::*field; std::int16_t stored; };
    const Case cases[] = {{AdjustValue::RssiCal, 200, &TuneRecord::rssiCalAdj, -56},
                          {AdjustValue::RssiCal, 300, &TuneRecord::rssiCalAdj, 44},
                          {AdjustValue::RxGain, -1, &TuneRecord::rxGainAdj, 255},
                          {AdjustValue::Power, 257, &TuneRecord::powerValue, 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
        EXPECT_TRUE(dlg.RemoteAdjust(c.which, c.v));
        EXPECT_EQ(dlg.tuneRecord().*c.field, c.stored) << static_cast<int>(c.which) << " " << c.v;
    }
    // CN/FC has no entry, and a partner's number outside 0..7 names no value: nothing changes.
    const TuneRecord before = dlg.tuneRecord();
    const std::size_t sent = Sent("T1").size();
    // CN/FC has no entry: RemoteAdjust still returns true but changes nothing, and "Adjust9" names
    // no value; neither writes a record.
    EXPECT_TRUE(dlg.RemoteAdjust(AdjustValue::CnFc, 5));
    Execute("Adjust9=5");
    EXPECT_EQ(dlg.tuneRecord(), before);
    EXPECT_EQ(Sent("T1").size(), sent);
}

// The partner entry lets the remote control link back to the sender named in the command.
TEST_F(EngPanel, ACommandLinksBackActsAndReplies) {
    links.partners["MASTER|EngTest"] = 1;
    Open();
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    // One command links back, sets both frequencies to 450125000 Hz and turns Tx on with mode 1,
    // which selects the modulation balance; each action is answered on the item.
    Execute("App=MASTER Topic=EngTest Item=labelDdeDst Freq=450.125 TXON 1");
    EXPECT_TRUE(remote.linked());
    EXPECT_EQ(view.status, "App=MASTER Topic=EngTest Item=labelDdeDst");
    EXPECT_EQ(view.tx, "450.125000");
    EXPECT_EQ(view.rx, "450.125000");
    EXPECT_EQ(Replies(), (std::vector<std::string>{"OK Freq", "OK Tx"}));
    EXPECT_EQ(dlg.transmitMode(), TransmitMode::ModBalance);
    EXPECT_EQ(dlg.tuneRecord().rxFrequency, 450125000);
    // The Tx send is deferred behind the receive record's exchange.
    ASSERT_TRUE(sched.advanceUntil([&] { return !Sent("BALANCE").empty(); }, 3000));
    // A repeated reply reaches the partner as a change.
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    // Two equal commands: the blank published between the two "OK Adjust" replies makes the second
    // one a change the partner sees.
    Execute("Adjust9=1");
    Execute("Adjust9=1");
    const auto r = Replies();
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[r.size() - 3], "OK Adjust");
    EXPECT_EQ(r[r.size() - 2], "");
    EXPECT_EQ(r[r.size() - 1], "OK Adjust");
    // A blank between "Adjust" and its index.
    const std::size_t replies = Replies().size();
    // A blank between "Adjust" and its index still reads as index 5, the RSSI cal, and 200 is
    // stored as -56 as in the table above.
    Execute("Adjust 5=200");
    EXPECT_EQ(dlg.tuneRecord().rssiCalAdj, -56);
    ASSERT_GT(Replies().size(), replies);
    EXPECT_EQ(Replies().back(), "OK Adjust");
}

// A partner waits for its reply: a number that does not parse reads as 0, the command is
// carried out with it and answered.
TEST_F(EngPanel, ANumberThatDoesNotParseReadsAsZeroAndIsAnswered) {
    links.partners["MASTER|EngTest"] = 1;
    Open();
    Execute("App=MASTER Topic=EngTest Item=x");
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    Execute("Adjust5=7");
    ASSERT_EQ(dlg.tuneRecord().rssiCalAdj, 7);
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    Execute("Adjust5=12abc TXOFF");
    EXPECT_EQ(dlg.tuneRecord().rssiCalAdj, 0);
    EXPECT_EQ(Replies(), (std::vector<std::string>{"OK Adjust", "", "OK Adjust", "OK Rx"}));
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    // "x" reads as TXON mode 0, which selects Tone.
    Execute("TXON x");
    EXPECT_EQ(dlg.transmitMode(), TransmitMode::Tone);
    EXPECT_EQ(Replies().back(), "OK Tx");
    ASSERT_TRUE(sched.advanceUntil([&] { return dlg.dialogState() == TestPanelState::Idle; }, 3000));
    // "abc" reads as 0 Hz, applied to both frequencies and shown as "0.000000".
    Execute("Freq=abc");
    EXPECT_EQ(view.tx, "0.000000");
    EXPECT_EQ(view.rx, "0.000000");
    EXPECT_EQ(Replies().back(), "OK Freq");
}

// An "AS" sent before any link writes nothing now: a poll may have gone earlier, but not at this
// moment.
TEST_F(EngPanel, StatusRequestsGoOnlyWhileLinkedAndRssiWins) {
    links.partners["MASTER|EngTest"] = 1;
    Open();
    Execute("AS");
    EXPECT_TRUE(Sent("AS").empty() || SentTimes("AS").back() != sched.nowMs());
    // Once linked, "RSSI" and "AS" come in one command; only the RSSI request is written and the
    // panel waits for diagnostics.
    Execute("App=MASTER Topic=EngTest Item=x RSSI AS");
    EXPECT_EQ(Sent("RSSI").size(), 1u);
    EXPECT_EQ(dlg.dialogState(), TestPanelState::AwaitingDiagnostics);
}

TEST_F(EngPanel, APartnerClosingEmptiesTheNamesAndSaysSo) {
    links.partners["MASTER|EngTest"] = 1;
    Open();
    Execute("App=MASTER Topic=EngTest Item=x");
    // The partner closing its conversation empties the peer names, reports the link closed and
    // leaves the remote control unlinked.
    Server().onClosed(1);
    EXPECT_EQ(view.status, "Link Closed!!!");
    EXPECT_TRUE(remote.peerApp().empty());
    EXPECT_FALSE(remote.linked());
}

TEST_F(EngPanel, TheControllerLinksToItsPartnerAndHandsItTheRxFrequency) {
    // The first enable fails as no partner offers "Marvessa|EngTest"; the box is expected and the
    // enable box is cleared once.
    dialogs.expectBox("Unable to Connect to Marvessa!");
    Open();
    remote.DdeEnableClicked(true);
    EXPECT_FALSE(remote.controlling());
    EXPECT_EQ(view.ddeCleared, 1);
    links.partners["Marvessa|EngTest"] = 1;
    // With the partner present, the enable connects, tells the partner where to reply and sets the
    // diagnostics timer to 1000 ms.
    remote.DdeEnableClicked(true);
    EXPECT_TRUE(remote.controlling());
    EXPECT_EQ(links.executed["Marvessa|EngTest"], std::vector<std::string>{"App=K45MR Topic=EngTest Item=labelDdeSrc"});
    EXPECT_EQ(dlg.timerDiagnostics().interval(), 1000);
    const std::size_t t1 = Sent("T1").size();
    // While controlling, F8 hands the partner the Rx frequency as shown and writes no tune record.
    dlg.KeyDown({KeyCode::F8});
    EXPECT_EQ(Replies().back(), "Freq=" + view.rx);
    EXPECT_EQ(Sent("T1").size(), t1);
    remote.DestinationChanged("TXON 1");  // only shown while controlling
    EXPECT_FALSE(dlg.transmitSelected());
    EXPECT_EQ(dlg.transmitMode(), TransmitMode::Tone);
}

}  // namespace
}  // namespace k45::test
