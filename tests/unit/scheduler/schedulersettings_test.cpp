#include "core/base/settingskeys.h"
#include "core/base/settingsstore.h"
#include "core/scheduler/countdowncounter.h"
#include "core/scheduler/schedulersettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace loftwing;

namespace {

const QString kPlaner = QStringLiteral("Software\\Orvanta\\Loftwing\\Forms\\Planer");

class SchedulerSettingsTest : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    SettingsStore m_store{m_dir.filePath(QStringLiteral("Loftwing.reg"))};
};

TEST_F(SchedulerSettingsTest, WithoutStoredSettingsTheDesignedValuesHold)
{
    const SchedulerSettings settings = SchedulerSettings::read(m_store);
    EXPECT_EQ(settings, SchedulerSettings{});
    EXPECT_TRUE(settings.startCountdown);
    EXPECT_TRUE(settings.endCountdown);
    EXPECT_EQ(settings.startCountdownSeconds, 3);
    EXPECT_EQ(settings.endCountdownSeconds, 3);
    EXPECT_EQ(settings.mode, -1);
    EXPECT_FALSE(settings.active || settings.runAtStart || settings.alwaysSearch);
    EXPECT_EQ(settings.intervalSeconds(), 0);
}

TEST_F(SchedulerSettingsTest, WritesEveryValueAsTextAndReadsItBack)
{
    SchedulerSettings settings;
    settings.active = true;
    settings.mode = SchedulerSettings::Interval;
    settings.hours = 2;
    settings.minutes = 5;
    settings.seconds = 9;
    settings.runAtStart = true;
    settings.alwaysSearch = true;
    settings.startCountdown = false;
    settings.startCountdownSeconds = 12;
    settings.endCountdownSeconds = 0;
    ASSERT_TRUE(settings.write(m_store));

    const std::vector<std::pair<const char *, const char *>> stored = {
        {"CheckBox1_Checked", "False"},  {"CheckBox3_Checked", "True"},   {"CheckBox2_Checked", "True"},
        {"acCheckBox1_Checked", "True"}, {"acNumberEdit2_Value", "2"},    {"acNumberEdit3_Value", "0"},
        {"acNumberEdit4_Value", "12"},   {"ComboBox1_ItemIndex", "2"},    {"UpDown1_Position", "2"},
        {"UpDown2_Position", "5"},       {"UpDown3_Position", "9"},       {"cbFirst_checked", "True"},
    };
    QStringList names;
    for (const auto &[name, text] : stored) {
        names << QLatin1String(name);
        EXPECT_EQ(m_store.readString(kPlaner, QLatin1String(name)), QLatin1String(text)) << name;
    }
    EXPECT_EQ(m_store.valueNames(kPlaner), names);

    SettingsStore reopened(m_store.filePath());
    EXPECT_EQ(SchedulerSettings::read(reopened), settings);
    EXPECT_EQ(settings.intervalSeconds(), 2 * 3600 + 5 * 60 + 9);
}

TEST_F(SchedulerSettingsTest, ReadingRules)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<const char *, const char *>> values;
        std::function<bool(const SchedulerSettings &)> holds;
    };
    const std::vector<Case> cases = {
        {"the later hours win", {{"acNumberEdit2_Value", "5"}, {"UpDown1_Position", "7"}},
         [](const SchedulerSettings &s) { return s.hours == 7; }},
        {"the field's hours count when the position is missing", {{"acNumberEdit2_Value", "5"}},
         [](const SchedulerSettings &s) { return s.hours == 5; }},
        {"an unreadable number gives 0", {{"UpDown2_Position", "zehn"}, {"acNumberEdit4_Value", ""}},
         [](const SchedulerSettings &s) { return s.minutes == 0 && s.startCountdownSeconds == 0; }},
        {"an unreadable mode gives -1", {{"ComboBox1_ItemIndex", "x"}},
         [](const SchedulerSettings &s) { return s.mode == -1; }},
        {"a mode out of the list gives -1", {{"ComboBox1_ItemIndex", "3"}},
         [](const SchedulerSettings &s) { return s.mode == -1; }},
        {"a mode of the list", {{"ComboBox1_ItemIndex", "1"}},
         [](const SchedulerSettings &s) { return s.mode == 1; }},
        {"numbers keep to their fields' ranges",
         {{"UpDown1_Position", "30"}, {"UpDown3_Position", "-4"}, {"acNumberEdit3_Value", "250"}},
         [](const SchedulerSettings &s) { return s.hours == 24 && s.seconds == 0 && s.endCountdownSeconds == 100; }},
        {"true in any letter case", {{"CheckBox3_Checked", "TRUE"}, {"acCheckBox1_Checked", "true"}},
         [](const SchedulerSettings &s) { return s.active && s.alwaysSearch; }},
        {"any other text is false", {{"CheckBox1_Checked", "ja"}, {"CheckBox2_Checked", "1"}},
         [](const SchedulerSettings &s) { return !s.startCountdown && !s.endCountdown; }},
        {"the start tick is found in the other spelling", {{"cbFirst_Checked", "True"}},
         [](const SchedulerSettings &s) { return s.runAtStart; }},
        {"missing values keep the designed ones", {{"ComboBox1_ItemIndex", "0"}},
         [](const SchedulerSettings &s) {
             return s.startCountdown && s.endCountdown && s.startCountdownSeconds == 3 && s.endCountdownSeconds == 3;
         }},
    };
    for (const Case &c : cases) {
        m_store.deleteKey(kPlaner);
        m_store.createKey(kPlaner);
        for (const auto &[name, text] : c.values)
            m_store.writeString(kPlaner, QLatin1String(name), QLatin1String(text));
        EXPECT_TRUE(c.holds(SchedulerSettings::read(m_store))) << c.what;
    }
}

TEST(SchedulerFingerprint, JoinsTheTicksTextsModePositionsAndProjectTicksInOrder)
{
    SchedulerSettings fields;
    fields.startCountdown = true;
    fields.endCountdown = false;
    fields.active = true;
    fields.runAtStart = false;
    fields.alwaysSearch = true;
    fields.hours = 1;
    fields.minutes = 30;
    fields.seconds = 5;
    fields.endCountdownSeconds = 7;
    fields.startCountdownSeconds = 4;
    fields.mode = 2;
    EXPECT_EQ(fields.fingerprint({true, false}), QStringLiteral("TrueFalseTrueFalseTrue" "174" "2" "1305" "TrueFalse"));
    fields.mode = -1;
    EXPECT_NE(fields.fingerprint({true, false}), fields.fingerprint({false, true}));
}

TEST(CountdownCounter, CountsDownAndEndsAtTheStepThatFindsOneSecondLeft)
{
    struct Case
    {
        int seconds;
        int ticksUntilDone;
        const char *lastLabel;
    };
    const Case cases[] = {{3, 3, "Warte noch 0 Sekunden"}, {1, 1, "Warte noch 0 Sekunden"}, {0, 1, "Warte noch -1 Sekunden"}};
    for (const Case &c : cases) {
        CountdownCounter counter(c.seconds);
        EXPECT_EQ(counter.maximum(), c.seconds);
        EXPECT_EQ(counter.position(), c.seconds);
        EXPECT_EQ(counter.labelText(), QStringLiteral("Warte noch %1 Sekunden").arg(c.seconds));
        int ticks = 1;
        while (!counter.tick())
            ++ticks;
        EXPECT_EQ(ticks, c.ticksUntilDone) << c.seconds;
        EXPECT_EQ(counter.labelText(), QLatin1String(c.lastLabel)) << c.seconds;
    }
    CountdownCounter three(3);
    three.tick();
    EXPECT_EQ(three.position(), 2);
    EXPECT_EQ(three.labelText(), QStringLiteral("Warte noch 2 Sekunden"));
}

} // namespace
