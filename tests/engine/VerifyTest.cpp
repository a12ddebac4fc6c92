#include "EngineFixture.h"

#include "engine/SaveSummary.h"
#include "model/AddressMap.h"

namespace vantor {
namespace {

// Addresses the mouse was asked to read, in order.
std::vector<int> Reads(const CSimulatedMouse& mouse)
{
    std::vector<int> out;
    for (const SimExchange& e : mouse.log)
        if (e.direction == 's' && e.report[1] == 0xDF)
            out.push_back(e.report[2] | (e.report[4] << 8));
    return out;
}

struct Loaded : EngineFixture
{
    explicit Loaded(int model = 0x0603, uint16_t productId = 0)
    {
        path = Plug(model, productId);
        EXPECT_EQ(ConnectAndLoad(), 1);
        mouse = bus.SharedMouseAt(path);
        mouse->log.clear();
        view.boxes.shown.clear();
    }
    // Gives each address a value the mouse does not hold yet.
    void Edit(const std::vector<int>& addresses)
    {
        for (const int address : addresses)
            engine.editImage.SetCell(address, mouse->ByteAt(address) ^ 0x5A);
        engine.SetEditChanged(true);
    }
    std::vector<int> Dirty() const
    {
        std::vector<int> out;
        for (int a = 0; a < engine.editImage.imageSize; ++a)
            if (engine.editImage.cells[static_cast<size_t>(a)].dirty)
                out.push_back(a);
        return out;
    }
    std::u16string path;
    std::shared_ptr<CSimulatedMouse> mouse;
};

// Every save job that writes the edit image, with what to edit for it and the stuck bytes among
// them; a mouse that drops them is caught each time and the next save of the same kind fixes them.
struct VerifyCase
{
    const char* name;
    int model;
    uint16_t productId; // the layout
    JobKind kind;
    std::vector<int> edits;
    std::vector<int> stuck;
    std::u16string places;
};

class VerifyTable : public ::testing::TestWithParam<VerifyCase>
{
};

TEST_P(VerifyTable, DroppedBytesStayChangedUntilTheNextSaveFixesThem)
{
    const VerifyCase& c = GetParam();
    Loaded f(c.model, c.productId);
    f.engine.transfer.currentProfile = 1;
    f.engine.transfer.selectedMacro = 3;
    f.engine.transfer.selectedScript = 1;
    f.mouse->faults.stuckAddresses = c.stuck;
    f.Edit(c.edits);
    const std::vector<int> edited = f.Dirty(); // with the KX52 setting byte the load corrected
    const auto save = [&] {
        if (c.kind == JobKind::SaveAll)
            f.engine.OnApply();
        else
            ASSERT_EQ(f.engine.StartJob(c.kind), 1);
        f.timers.RunAll();
    };
    // The user answers yes once: the second save writes only the dropped bytes, which the mouse
    // drops again.
    f.view.saveAgainYes = 1;
    save();
    std::vector<int> expectedReads = edited;
    expectedReads.insert(expectedReads.end(), c.stuck.begin(), c.stuck.end());
    EXPECT_EQ(Reads(*f.mouse), expectedReads);
    EXPECT_EQ(f.engine.writtenAddresses, c.stuck);
    EXPECT_EQ(f.engine.unheldAddresses, c.stuck);
    EXPECT_EQ(f.Dirty(), c.stuck);
    EXPECT_EQ(f.engine.editChanged, 1);
    EXPECT_TRUE(f.view.enabled[CtlApply]);
    for (const int address : c.stuck)
        EXPECT_EQ(f.engine.editImage.cells[static_cast<size_t>(address)].mouse,
                  f.mouse->ByteAt(address));
    ASSERT_EQ(f.view.saveAgainQuestions.size(), 2u);
    EXPECT_EQ(f.view.saveAgainQuestions[0], c.places);
    EXPECT_EQ(f.view.saveAgainQuestions[1], c.places);
    EXPECT_EQ(f.view.closes, 0);

    // The mouse is sound again: the next save writes just the dropped bytes and they hold.
    f.mouse->faults.stuckAddresses.clear();
    save();
    EXPECT_EQ(f.engine.writtenAddresses, c.stuck);
    EXPECT_TRUE(f.engine.unheldAddresses.empty());
    EXPECT_TRUE(f.Dirty().empty());
    EXPECT_EQ(f.engine.editChanged, 0);
    EXPECT_EQ(f.view.saveAgainQuestions.size(), 2u);
    for (const int address : edited)
        EXPECT_EQ(f.mouse->ByteAt(address), f.engine.editImage.ValueAt(address) & 0xFF);
}

INSTANTIATE_TEST_SUITE_P(
    SaveJobs, VerifyTable,
    ::testing::Values(
        VerifyCase{"SaveAllLayout0",
                   0x0603,
                   0x0066,
                   JobKind::SaveAll,
                   {2, 60, 61, 0x300},
                   {2, 61},
                   u"2 bytes did not hold on the mouse:\n    Profile 2 \u00B7 Button-5\n"
                   u"    Sensitivity \u00B7 DPI level 2\nThey stay marked as changed. Save again?"},
        VerifyCase{"SaveProfileLayout0",
                   0x0603,
                   0x0066,
                   JobKind::SaveProfile,
                   {8, 21},
                   {21},
                   u"1 byte did not hold on the mouse:\n    Profile 1 \u00B7 R-Button\n"
                   u"It stays marked as changed. Save again?"},
        VerifyCase{"SaveAllLayout1",
                   0x0703,
                   0x0121,
                   JobKind::SaveAll,
                   {1, 4653},
                   {4653},
                   u"1 byte did not hold on the mouse:\n    Sensitivity \u00B7 DPI level 1\n"
                   u"It stays marked as changed. Save again?"},
        VerifyCase{"SaveAllLayout2",
                   0x0703,
                   0x0801,
                   JobKind::SaveAll,
                   {2433, 2442},
                   {2433, 2442},
                   u"2 bytes did not hold on the mouse:\n    Macro: Profile#1, Button-4\n"
                   u"They stay marked as changed. Save again?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Verify, ASoundMouseFindsNothingAndOkCloses)
{
    Loaded f;
    f.Edit({1, 2, 3, 4, 0x1000});
    f.engine.OnOk();
    f.timers.RunAll();
    EXPECT_EQ(Reads(*f.mouse), (std::vector<int>{1, 2, 3, 4, 0x1000}));
    EXPECT_TRUE(f.engine.unheldAddresses.empty());
    EXPECT_TRUE(f.Dirty().empty());
    EXPECT_TRUE(f.view.saveAgainQuestions.empty());
    EXPECT_EQ(f.view.closes, 1);
}

// OK does not close the window over bytes that did not hold: the user would lose them.
TEST(Verify, OkKeepsTheWindowOpenWhenBytesDidNotHold)
{
    Loaded f;
    f.mouse->faults.stuckAddresses = {3};
    f.Edit({3});
    f.engine.OnOk();
    f.timers.RunAll();
    EXPECT_EQ(f.view.closes, 0);
    EXPECT_EQ(f.engine.editImage.cells[3].dirty, 1);
    EXPECT_EQ(f.view.saveAgainQuestions.size(), 1u);
}

TEST(Verify, TheSettingTurnsTheReadBackOff)
{
    Loaded f;
    f.engine.verifyWrites = 0;
    f.mouse->faults.stuckAddresses = {3};
    f.Edit({3, 4});
    f.engine.OnApply();
    f.timers.RunAll();
    EXPECT_TRUE(Reads(*f.mouse).empty());
    EXPECT_TRUE(f.Dirty().empty()); // unverified, the dropped byte counts as saved
    EXPECT_TRUE(f.view.saveAgainQuestions.empty());
}

// A read-back that fails ends the job with the save's message and leaves every byte it could not
// check changed, so that the next save sends them again.
TEST(Verify, AFailedReadBackLeavesTheUncheckedBytesChanged)
{
    Loaded f;
    f.Edit({1, 2, 3});
    f.engine.OnApply();
    // Three write ticks, then the first read-back tick finds the mouse gone quiet.
    for (int i = 0; i < 3; ++i)
        f.timers.FireNext();
    f.mouse->faults.failSends = 1000;
    f.timers.RunAll();
    EXPECT_EQ(f.view.Messages().size(), 1u);
    EXPECT_EQ(f.Dirty(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(f.engine.jobRunning, 0);
    EXPECT_EQ(f.engine.editChanged, 1);
}

} // namespace
} // namespace vantor
