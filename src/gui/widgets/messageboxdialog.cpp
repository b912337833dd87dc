/*
 * Builds the program's modal message boxes. Both constructors fill a list of answers (caption plus
 * result) and share setUpWindow, which sets the title and white background, lays out icon, message
 * and buttons, and centres the box. A click ends the dialog with its answer's result; Escape and
 * closing end it with the stored escape result, and a timer started when the box is shown ends it
 * with OK. Ctrl+C puts title, text and captions on the clipboard; a free helper shows a box in one
 * call, another maps kinds to sound resources.
 */
#include "gui/widgets/messageboxdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace loftwing {

namespace {

// Pixel gap at the box edges and between the icon, the message and the button row.
constexpr int kBorder = 8;
constexpr int kButtonSpacing = 4;
// Button size in average character widths and character heights.
constexpr double kButtonWidthInChars = 12.5;
// With a 7 px average character width and a 16 px line height a button is qRound(87.5) = 88 by 28
// pixels.
constexpr double kButtonHeightInChars = 1.75;
// The message is wrapped to this share of the screen width.
constexpr int kMessageWidthNumerator = 3;
// On a 1920 px wide screen the message wraps at 1920 * 3 / 16 = 360 px.
constexpr int kMessageWidthDenominator = 16;

QStyle::StandardPixmap kindIcon(MessageKind kind)
{
    // Warning, Other and any value outside the listed cases share the warning icon.
    switch (kind) {
    case MessageKind::Error:
        return QStyle::SP_MessageBoxCritical;
    case MessageKind::Information:
        return QStyle::SP_MessageBoxInformation;
    case MessageKind::Confirmation:
        return QStyle::SP_MessageBoxQuestion;
    case MessageKind::Warning:
    case MessageKind::Other:
        break;
    }
    return QStyle::SP_MessageBoxWarning;
}

QScreen *screenFor(const QWidget *owner)
{
    // Falls back to the primary screen when there is no owner or the owner has no screen.
    QScreen *screen = owner ? owner->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

MessageBoxDialog::MessageBoxDialog(QWidget *owner, const QString &applicationTitle,
                                   const QString &text, MessageKind kind, MessageButtons buttons,
                                   int seconds, std::chrono::milliseconds secondLength)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_text(text)
    , m_kind(kind)
    , m_buttons(buttons)
    , m_escapeResult(messagebox::escapeResult(buttons))
    , m_autoCloseSeconds(messagebox::autoCloseSeconds(buttons, seconds))
{
    // Buttons follow the set's display order, each closing with its own result.
    for (MessageButton button : messagebox::orderedButtons(buttons))
        m_answers.append({messagebox::buttonCaption(button), messagebox::buttonResult(button)});
    // The set's default button becomes the Enter target; setEnterButton can move it afterwards.
    setUpWindow(applicationTitle, kind, messagebox::buttonResult(messagebox::defaultButton(buttons)));

    m_autoCloseTimer.setSingleShot(true);
    // Seconds times the second length, capped at INT_MAX because QTimer takes an int; 10 seconds
    // of 1000 ms gives 10000. The timer is set even for 0 seconds but only started when the limit
    // is above 0.
    const auto interval = std::min<std::chrono::milliseconds::rep>(
        secondLength.count() * m_autoCloseSeconds, INT_MAX);
    m_autoCloseTimer.setInterval(static_cast<int>(interval));
    connect(&m_autoCloseTimer, &QTimer::timeout, this, &MessageBoxDialog::closeByTimeout);
}

MessageBoxDialog::MessageBoxDialog(QWidget *owner, const QString &applicationTitle, const QString &text,
                                   MessageKind kind, const QStringList &answers, int enterAnswer, int escapeAnswer)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_text(text)
    , m_kind(kind)
    , m_escapeResult(escapeAnswer)
    , m_autoCloseSeconds(0)
{
    // Here each answer's result is its index, so answers "Ja", "Nein" return 0 or 1.
    for (int index = 0; index < answers.size(); ++index)
        m_answers.append({answers.at(index), index});
    setUpWindow(applicationTitle, kind, enterAnswer);
}

void MessageBoxDialog::setUpWindow(const QString &applicationTitle, MessageKind kind, int enterResult)
{
    setWindowTitle(messagebox::boxCaption(applicationTitle, kind));
    setModal(true);

    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // The layout has to exist before placeOnOwner, which centres the box by its laid-out size.
    buildLayout(kind, enterResult);
    placeOnOwner();
}

void MessageBoxDialog::buildLayout(MessageKind kind, int enterResult)
{
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(kindIcon(kind), nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Texts break lines with CR LF, LF or a lone CR; a label breaks only at LF.
    QString shown = m_text;
    // CR LF is replaced first; otherwise its CR would turn into a second line break.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    auto *message = new QLabel(shown, this);
    message->setObjectName(QStringLiteral("message"));
    // Plain text, so characters that look like markup in paths or names are shown as written.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // As wide as the longest line, but never wider than the share of the screen; longer lines
    // wrap at word boundaries.
    const int maxWidth = screenFor(parentWidget())->geometry().width() * kMessageWidthNumerator
        / kMessageWidthDenominator;
    const QFontMetrics messageMetrics = message->fontMetrics();
    int naturalWidth = 0;
    int longestWord = 0;
    // Each line is measured for the natural width and each space-separated word for the narrowest
    // width the text allows.
    for (const QString &line : shown.split(QLatin1Char('\n'))) {
        naturalWidth = std::max(naturalWidth, messageMetrics.horizontalAdvance(line));
        for (const QString &word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            longestWord = std::max(longestWord, messageMetrics.horizontalAdvance(word));
    }
    // A word cannot wrap: a fingerprint or a path is shown whole, up to most of the screen.
    const int wordWidth = std::min(longestWord, screenFor(parentWidget())->geometry().width() * 9 / 10);
    // Example: natural width 500, share 360, longest word 400 gives 400 plus the margins; a
    // natural width of 200 gives 200.
    const int width = std::max(std::min(naturalWidth, maxWidth), wordWidth) + 2 * message->margin();
    // Fixing the height for this width lets the fixed-size layout hold the wrapped text without
    // resizing.
    message->setFixedSize(width, message->heightForWidth(width));

    auto *top = new QHBoxLayout;
    top->setSpacing(kBorder);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(message, 0, Qt::AlignTop);
    top->addStretch(1);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(kButtonSpacing);
    buttonRow->addStretch(1);
    const QFontMetrics metrics = fontMetrics();
    const QSize buttonSize(qRound(kButtonWidthInChars * metrics.averageCharWidth()),
                           qRound(kButtonHeightInChars * metrics.height()));
    // Captions longer than the designed width ("Alle überspringen") widen their button.
    const int padding = 2 * metrics.averageCharWidth();
    for (const Answer &answer : std::as_const(m_answers)) {
        auto *pushButton = new QPushButton(answer.caption, this);
        // This name is what setEnterButton and tests look the button up by.
        pushButton->setObjectName(QStringLiteral("button_") + answer.caption);
        pushButton->setFixedSize(std::max(buttonSize.width(), metrics.horizontalAdvance(answer.caption) + padding),
                                 buttonSize.height());
        buttonRow->addWidget(pushButton);

        const int result = answer.result;
        // The box stays open only when the Help flag is in the button set and this is the help
        // result; every other button ends the box.
        const bool help = m_buttons.testFlag(MessageButton::Help) && result == MessageResult::Help;
        connect(pushButton, &QPushButton::clicked, this, [this, result, help] {
            // Help leaves the box open.
            if (!help)
                done(result);
        });
        // When no answer has enterResult, no button is made default here.
        if (result == enterResult) {
            pushButton->setDefault(true);
            pushButton->setFocus(Qt::OtherFocusReason);
        }
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    layout->setSpacing(kBorder);
    // The box keeps its laid-out size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addLayout(buttonRow);
}

void MessageBoxDialog::placeOnOwner()
{
    // adjustSize comes first so that rect() holds the final size before centring.
    adjustSize();
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Centres over the owner's top-level window while it is visible, else over the free area of
    // the screen.
    const QRect area = owner && owner->isVisible() ? owner->frameGeometry()
                                                   : screenFor(owner)->availableGeometry();
    move(area.center() - rect().center());
}

void MessageBoxDialog::closeByTimeout()
{
    done(MessageResult::Ok);
}

void MessageBoxDialog::reject()
{
    // Routes Escape and the window's close button through done(), so the answer is the escape
    // result instead of QDialog's Rejected.
    done(m_escapeResult);
}

void MessageBoxDialog::keyPressEvent(QKeyEvent *event)
{
    // Copy is handled before QDialog sees the key, so it never reaches the default key handling.
    if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MessageBoxDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised box is
    // restored; only the program's own show plays the sound and starts the timer.
    if (event->spontaneous())
        return;
    if (m_openingSound)
        m_openingSound();
    else
        QApplication::beep();
    if (m_autoCloseSeconds > 0)
        m_autoCloseTimer.start();
}

void MessageBoxDialog::copyToClipboard()
{
    // The beep acknowledges the copy.
    QApplication::beep();
    QStringList captions;
    for (const Answer &answer : std::as_const(m_answers))
        captions.append(answer.caption);
    QGuiApplication::clipboard()->setText(messagebox::answersClipboardText(windowTitle(), m_text, captions));
}

int showMessageBox(QWidget *owner, const QString &text, MessageKind kind, MessageButtons buttons,
                   int seconds)
{
    // Uses the built-in application title and sets no opening sound, so this box beeps when it
    // opens.
    MessageBoxDialog dialog(owner, QString::fromUtf16(kMessageBoxApplicationTitle), text, kind,
                            buttons, seconds);
    return dialog.exec();
}

void MessageBoxDialog::setEnterButton(MessageButton button)
{
    // Relies on the "button_" + caption names from buildLayout; a button not in the box leaves the
    // default as it was.
    const QString wanted = QStringLiteral("button_") + messagebox::buttonCaption(button);
    QPushButton *chosen = findChild<QPushButton *>(wanted);
    if (!chosen)
        return;
    // Clears the default flag on every other button so only one button answers Enter.
    for (QPushButton *pushButton : findChildren<QPushButton *>())
        pushButton->setDefault(pushButton == chosen);
    chosen->setFocus(Qt::OtherFocusReason);
}

QString boxSoundFile(MessageKind kind)
{
    // Other has no sound file and gets the empty path.
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral(":/boxsounds/box-hinweis.wav");
    case MessageKind::Confirmation:
        return QStringLiteral(":/boxsounds/box-frage.wav");
    case MessageKind::Warning:
        return QStringLiteral(":/boxsounds/box-warnung.wav");
    case MessageKind::Error:
        return QStringLiteral(":/boxsounds/box-fehler.wav");
    case MessageKind::Other:
        break;
    }
    return {};
}

} // namespace loftwing
