/*
 * Plays one video file in a dialog whose black background surrounds a strip of Play, Pause and
 * Stop buttons above the video widget. The constructor wires the buttons straight to the media
 * player and turns its signals into two flags: failed_ (one error message shown) and ended_ (end
 * of media reached). FileName must be set before the first show, because only that show sets the
 * source and starts playing. The window then follows the video's size, taken from the metadata or
 * from each frame. A one-second timer closes it once the video has ended.
 */
#include "viewer/formplayer.h"

#include "platform/ui.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioOutput>
#include <QHBoxLayout>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace mv {

namespace {
// The strip's fixed height, also added to the window height in sizeFromVideo so the video area
// gets the frame's full height.
constexpr int kPanel1Height = 33;
}

void prepareMediaEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

TFormPlayer::TFormPlayer(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
{
    // The backend is chosen when the first media object is made.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
    setWindowTitle(QString());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    // Only the size until the video's size is known; sizeFromVideo replaces it.
    resize(688, 446);

    Panel1 = new QWidget;
    Panel1->setFixedHeight(kPanel1Height);
    Panel1->setAutoFillBackground(true);
    // The application palette keeps the buttons from inheriting the dialog's black window colour
    // set above.
    Panel1->setPalette(QApplication::palette());
    auto *buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(2, 2, 2, 2);
    PlayButton = new QPushButton(QStringLiteral("Play"));
    PauseButton = new QPushButton(QStringLiteral("Pause"));
    StopButton = new QPushButton(QStringLiteral("Stop"));
    for (QPushButton *b : {PlayButton, PauseButton, StopButton}) {
        // Otherwise a focused button would become the dialog's default and Enter would press it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);

    Panel2 = new QVideoWidget;
    Panel2->setAutoFillBackground(true);
    QPalette black = Panel2->palette();
    black.setColor(QPalette::Window, Qt::black);
    Panel2->setPalette(black);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);
    // The window is sized from the video, however small; the buttons do not
    // hold it wider.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    Panel1->setMinimumWidth(0);
    setMinimumSize(0, 0);

    MP = new QMediaPlayer(this);
    // The sound plays where the machine has an output; a machine without
    // one plays the picture alone.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        Audio = new QAudioOutput(this);
        MP->setAudioOutput(Audio);
    }
    connect(PlayButton, &QPushButton::clicked, MP, &QMediaPlayer::play);
    connect(PauseButton, &QPushButton::clicked, MP, &QMediaPlayer::pause);
    connect(StopButton, &QPushButton::clicked, MP, &QMediaPlayer::stop);
    // failed_ lets only the first failure show a message, whether it comes from here or from
    // InvalidMedia below, and it keeps the timer from closing the window.
    connect(MP, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &text) {
        if (error == QMediaPlayer::NoError || failed_)
            return;
        failed_ = true;
        ui::error(text.isEmpty() ? MP->errorString() : text);
    });
    connect(MP, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            ended_ = true;
        if (status == QMediaPlayer::InvalidMedia && !failed_) {
            failed_ = true;
            // Falls back to naming the file when the player gives no error text.
            ui::error(MP->errorString().isEmpty() ? QStringLiteral("Cannot open ") + FileName : MP->errorString());
        }
        // The metadata may carry no resolution; the frame signal below then supplies the size, and
        // sizeFromVideo ignores a size it already has, so repeated frames cost one comparison.
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
            sizeFromVideo(MP->metaData().value(QMediaMetaData::Resolution).toSize());
    });
    connect(Panel2->videoSink(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame &frame) { sizeFromVideo(frame.size()); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, ui::guard([this] { Timer1Timer(); }));
    Timer1->start();
}

TFormPlayer::~TFormPlayer()
{
    // The video widget and the player outlive this body (they are children,
    // destroyed after it): their signals must not reach the player's
    // handlers while it is half destroyed.
    disconnect(Panel2->videoSink(), nullptr, this, nullptr);
    disconnect(MP, nullptr, this, nullptr);
    Timer1->stop();
    MP->stop();
}

void TFormPlayer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QRect p = parentWidget()->geometry();
        // Centres on the parent, e.g. parent centre (500,400), dialog 688x446 with rect centre
        // (343,222): moved to (157,178).
        move(p.center() - rect().center());
    }
    // activated_ makes the file start only at the first show, not again when the dialog is shown
    // anew.
    if (!activated_) {
        activated_ = true;
        ui::guarded([this] { FormActivate(); });
    }
}

void TFormPlayer::FormActivate()
{
    MP->setVideoOutput(Panel2);
    // A source set earlier is stopped and cleared first, so the file is reopened even when
    // FileName is unchanged, and the flags are reset so a new run can report and close again.
    if (!MP->source().isEmpty()) {
        MP->stop();
        MP->setSource(QUrl());
    }
    failed_ = ended_ = false;
    videoSize_ = QSize();
    MP->setSource(QUrl::fromLocalFile(FileName));
    MP->play();
}

void TFormPlayer::sizeFromVideo(QSize size)
{
    // Invalid, empty or unchanged sizes do nothing. For 640x480 the window becomes 650x523: 10 for
    // the side margins and 33 plus 10 for the strip and margins.
    if (!size.isValid() || size.isEmpty() || size == videoSize_)
        return;
    videoSize_ = size;
    resize(size.width() + 10, size.height() + kPanel1Height + 10);
}

void TFormPlayer::Timer1Timer()
{
    // A device that never opened has no length to reach: the window stays
    // until the user closes it.
    if (failed_)
        return;
    const qint64 length = MP->duration();
    // Before the duration is known it is 0, and only ended_ can close the window.
    if (ended_ || (length > 0 && MP->position() >= length))
        close();
}

} // namespace mv
