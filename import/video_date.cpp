/*
 * Reads a video's recording date by loading the file into a media player and waiting on a local
 * event loop until loading ends, fails or five seconds pass. It then formats the player's Date
 * metadata in local time, or returns empty text when there is no valid date.
 */
#include "import/video_date.h"

#include <QDateTime>
#include <QEventLoop>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace mv {

namespace {
constexpr int kWaitMs = 5000;
}

QString VideoRecordingDate(const QString &path)
{
    // The backend is chosen when the first media object is made; the player
    // uses the same one.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QMediaPlayer player;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&loop](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::InvalidMedia || s == QMediaPlayer::BufferedMedia)
            loop.quit();
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
    player.setSource(QUrl::fromLocalFile(path));
    // Loading may already have ended inside setSource; its status signal then fired before the
    // loop ran, and waiting would last the whole timeout.
    if (player.mediaStatus() != QMediaPlayer::LoadedMedia && player.mediaStatus() != QMediaPlayer::InvalidMedia) {
        timeout.start(kWaitMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const QDateTime date = player.metaData().value(QMediaMetaData::Date).toDateTime();
    if (!date.isValid())
        return QString();
    return date.toLocalTime().toString(QStringLiteral("yyyy:MM:dd hh:mm:ss"));
}

} // namespace mv
