// The key table is the player's only source of keys: every row, pressed on the player window,
// runs its action and no other, with the modifiers the row asks for and whatever else is held.

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QTest>
#include <QWindow>
#include <map>
#include <set>
#include <utility>

#include "BundleFixture.h"
#include "GeneralErrorReport.h"
#include "KeyTable.h"
#include "TestControls.h"
#include "TestUtil.h"
#include "ToolbarActions.h"
#include "UnitPlay.h"

namespace kel::test {
namespace {

using TActionMember = TAction* const TToolbarActions::*;

// Every toolbar action the test hooks, with the name it records; a key bound to an action missing
// here expects a placeholder name that no hooked action records, so the test fails.
const std::pair<TActionMember, const char*> kActions[] = {
    {&TToolbarActions::atPrevious, "atPrevious"},
    {&TToolbarActions::atNext, "atNext"},
    {&TToolbarActions::atWriting, "atWriting"},
    {&TToolbarActions::atControl, "atControl"},
    {&TToolbarActions::atPencil, "atPencil"},
    {&TToolbarActions::atCircle, "atCircle"},
    {&TToolbarActions::atRubber, "atRubber"},
    {&TToolbarActions::atClear, "atClear"},
    {&TToolbarActions::atVisible, "atVisible"},
    {&TToolbarActions::atExit, "atExit"},
    {&TToolbarActions::atHelp, "atHelp"},
    {&TToolbarActions::atAbout, "atAbout"},
    {&TToolbarActions::atFirst, "atFirst"},
    {&TToolbarActions::atLast, "atLast"},
    {&TToolbarActions::atBlank, "atBlank"},
    {&TToolbarActions::atUndo, "atUndo"},
    {&TToolbarActions::atRedo, "atRedo"},
    {&TToolbarActions::atSaveScreen, "atSaveScreen"},
    {&TToolbarActions::atVideoPause, "atVideoPause"},
    {&TToolbarActions::atVideoBack, "atVideoBack"},
    {&TToolbarActions::atVideoForward, "atVideoForward"},
    {&TToolbarActions::atVolumeUp, "atVolumeUp"},
    {&TToolbarActions::atVolumeDown, "atVolumeDown"},
    {&TToolbarActions::atProjector, "atProjector"},
    {&TToolbarActions::atKeys, "atKeys"},
    {&TToolbarActions::atLessonList, "atLessonList"},
};

// Linear search comparing member pointers.
std::string NameOf(TActionMember action) {
    for (const auto& [member, name] : kActions)
        if (member == action)
            return name;
    return "an action the test does not know";
}

class KeyTableOfThePlayer : public ::testing::Test {
  protected:
    void SetUp() override {
        SetErrorReporter([this](const std::string& text) { Reports.push_back(text); });
        const std::string bundle =
            BuildBundle(Folder.Path().string(), {{"notes.txt", Bytes("notes"), {}}});
        std::filesystem::create_directory(Folder.Path() / "temp");
        Window = std::make_unique<TfrmZRPlay>(
            TPlayerSetup{bundle, (Folder.Path() / "temp").string() + "/", TestControls()});
        Window->show();
        // Every action enabled and recording instead of doing its command, so each key shows
        // which action it reached.
        for (const auto& [member, name] : kActions) {
            TAction& action = *(Window->Toolbar().*member);
            action.setEnabled(true);
            action.OnExecute = [this, name = name] { Ran.push_back(name); };
        }
    }
    void TearDown() override {
        // The window is destroyed first, while the reporter writing into Reports is still set.
        Window.reset();
        SetErrorReporter({});
    }

    // Clears what earlier presses recorded, sends one key to the window's native window and
    // returns the names recorded in order; an empty vector means the key reached no action.
    std::vector<std::string> Press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        Ran.clear();
        QTest::keyClick(Window->windowHandle(), key, modifiers);
        return Ran;
    }

    TempFolder Folder;
    std::unique_ptr<TfrmZRPlay> Window;
    std::vector<std::string> Ran;
    std::vector<std::string> Reports;
};

TEST_F(KeyTableOfThePlayer, EachKeyRunsItsActionAndNoOther) {
    ASSERT_FALSE(KeyTable().empty());
    for (const TKeyBinding& binding : KeyTable()) {
        SCOPED_TRACE(QTest::toString(binding.Key));
        const std::vector<std::string> action{NameOf(binding.Action)};
        const std::vector<std::string> none;
        // Shift and Alt together stand for whatever else is held; they must change nothing.
        const Qt::KeyboardModifiers others = Qt::ShiftModifier | Qt::AltModifier;
        // A Ctrl row must run only with Ctrl down; a plain row runs with or without Ctrl, so a
        // plain key also works while Ctrl is held.
        if (binding.CtrlNeeded) {
            EXPECT_EQ(Press(binding.Key, Qt::ControlModifier), action);
            EXPECT_EQ(Press(binding.Key, Qt::ControlModifier | others), action);
            EXPECT_EQ(Press(binding.Key, {}), none);
            EXPECT_EQ(Press(binding.Key, others), none);
        } else {
            EXPECT_EQ(Press(binding.Key, {}), action);
            EXPECT_EQ(Press(binding.Key, Qt::ControlModifier | others), action);
        }
    }
    // No key press may end in an error report.
    EXPECT_TRUE(Reports.empty());
}

TEST_F(KeyTableOfThePlayer, KeysOutsideTheTableRunNothing) {
    std::set<int> bound;
    for (const TKeyBinding& binding : KeyTable())
        bound.insert(binding.Key);
    // A fixed sample of keys; those the table binds are skipped, so the sample stays valid
    // whatever rows the table has.
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Escape, Qt::Key_Return, Qt::Key_Home, Qt::Key_End,
                        Qt::Key_Down, Qt::Key_F5}) {
        if (bound.contains(key))
            continue;
        SCOPED_TRACE(QTest::toString(key));
        EXPECT_EQ(Press(key, {}), std::vector<std::string>());
        // Ctrl is tried too, since a plain row would also run with Ctrl held.
        EXPECT_EQ(Press(key, Qt::ControlModifier), std::vector<std::string>());
    }
}

TEST_F(KeyTableOfThePlayer, EachKeyIsBoundOnceAndACtrlKeyIsNamedInItsActionsHint) {
    // Counted by key and Ctrl together, so one key may have a plain row and a Ctrl row, but a
    // second identical row counts 2 and fails.
    std::map<std::pair<int, bool>, int> rows;
    for (const TKeyBinding& binding : KeyTable()) {
        SCOPED_TRACE(QTest::toString(binding.Key));
        const std::pair<int, bool> row(binding.Key, binding.CtrlNeeded);
        EXPECT_EQ(++rows[row], 1);
        if (binding.CtrlNeeded) {
            // Qt's text for the combination, such as "Ctrl+Z" for Key_Z, which the action's
            // tooltip must contain.
            const QString key =
                QKeySequence(QKeyCombination(Qt::ControlModifier, binding.Key)).toString();
            EXPECT_TRUE((Window->Toolbar().*binding.Action)->toolTip().contains(key))
                << (Window->Toolbar().*binding.Action)->toolTip().toStdString() << " names no "
                << key.toStdString();
        }
    }
}

}  // namespace
}  // namespace kel::test
