// The video player, on small AVI, MP4 and MOV files made for the test with
// GStreamer.

#include "tests/support/scripted_ui.h"
#include "tests/support/test_support.h"
#include "viewer/formplayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace mv;

// AVI as ever, and MP4 and MOV as phones and cameras record today.
TEST(Player, PlaysVideoFilesSizedFromTheVideoAndClosesAtTheEnd)
{
    struct Case {
        const char *name, *encoder, *muxer;
        bool sound;
    };
    const Case cases[] = {
        {"mjpeg.avi", "jpegenc", "avimux", false},
        {"mjpeg-sound.avi", "jpegenc", "avimux", true},
        {"mpeg4-sound.avi", "avenc_mpeg4", "avimux", true},
        {"phone.mp4", "avenc_mpeg4", "mp4mux", false},
        {"camera.MOV", "avenc_mpeg4", "qtmux", false},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(c.name);
        QString why;
        if (!test::makeVideo(path, {c.encoder, c.muxer, c.sound}, &why))
            GTEST_SKIP() << why.toStdString();
        test::ScriptedUi ui;
        TFormPlayer player;
        player.FileName = path;
        player.show();
        QTRY_VERIFY_WITH_TIMEOUT(player.videoSize().isValid() || !ui.shown.empty(), 15000);
        EXPECT_TRUE(ui.texts().isEmpty()) << c.name << ": " << ui.texts().join("; ").toStdString();
        EXPECT_EQ(player.videoSize(), QSize(160, 120)) << c.name;
        EXPECT_EQ(player.size(), QSize(170, 163)) << c.name;
        EXPECT_EQ(player.Timer1->interval(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isVisible(), 20000);
    }
}

TEST(Player, AFileTheDeviceCannotOpenIsReportedAndTheWindowStays)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"corrupt.avi", QByteArray("RIFF\x10\x00\x00\x00" "AVI LIST", 16) + QByteArray(5000, '\x5a')},
        {"empty.avi", QByteArray()},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(test::writeFile(path, c.bytes));
        test::ScriptedUi ui;
        TFormPlayer player;
        player.FileName = path;
        player.show();
        QTRY_VERIFY_WITH_TIMEOUT(!ui.shown.empty(), 15000);
        EXPECT_EQ(ui.shown[0].icon, ui::Icon::Error) << c.name;
        EXPECT_FALSE(ui.shown[0].text.isEmpty()) << c.name;
        QTest::qWait(1500); // past an end-of-video check
        EXPECT_TRUE(player.isVisible()) << c.name;
        EXPECT_EQ(ui.shown.size(), 1u) << c.name;
        player.close();
        EXPECT_FALSE(player.isVisible());
    }
}

TEST(Player, APathThatNamesNoFileIsReported)
{
    test::ScriptedUi ui;
    TFormPlayer player;
    player.FileName = "/nonexistent/clip.avi";
    player.show();
    QTRY_VERIFY_WITH_TIMEOUT(!ui.shown.empty(), 15000);
    EXPECT_EQ(ui.shown[0].icon, ui::Icon::Error);
    EXPECT_TRUE(player.isVisible());
}

// Sound plays where the machine has an output and the player stays silent,
// without failing, where it has none; the player can go while frames still
// arrive (its handlers are disconnected before it is destroyed).
TEST(Player, SoundFollowsTheMachineAndThePlayerGoesWhilePlaying)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sound.avi");
    QString why;
    if (!test::makeVideo(path, {"jpegenc", "avimux", true}, &why))
        GTEST_SKIP() << why.toStdString();
    test::ScriptedUi ui;
    auto player = std::make_unique<TFormPlayer>();
    player->FileName = path;
    player->show();
    EXPECT_EQ(player->MP->audioOutput() != nullptr, !QMediaDevices::audioOutputs().isEmpty());
    EXPECT_EQ(player->Audio, player->MP->audioOutput());
    QTRY_VERIFY_WITH_TIMEOUT(player->videoSize().isValid() || !ui.shown.empty(), 15000);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join("; ").toStdString();
    ASSERT_EQ(player->MP->playbackState(), QMediaPlayer::PlayingState);
    player.reset();
    QTest::qWait(300); // frames that were on their way
    EXPECT_TRUE(ui.texts().isEmpty());
}
