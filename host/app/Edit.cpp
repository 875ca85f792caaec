#include "Commands.h"
#include "CsvTable.h"
#include "FileIo.h"
#include "FormWindow.h"
#include "Plugin.h"
#include "RunLog.h"
#include "SettingsText.h"

#include <pelquora/MainUI.h>
#include <pelquora/MessageQuotes.h>
#include <pelquora/UpdateClassWidget.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTextCodec>
#include <QVBoxLayout>
#include <atomic>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

// A signal that ends the program waits while Save replaces the file, so that the file is
// replaced whole or left as it was, with no new file beside it; at any other moment it ends
// the program at once, saying so as a run does, and as the signal would without a handler. Any
// of Qt's threads may take the signal.
std::atomic<int> saving{0};
std::atomic<int> heldSignal{0};

void endAsByDefault(int signal)
{
    static const char kInterrupted[] = "pelquora-host: interrupted\n";
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, kInterrupted, sizeof kInterrupted - 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void holdWhileSaving(int signal)
{
    if (saving.load())
        heldSignal.store(signal);
    else
        endAsByDefault(signal);
}

// While one lives, Save is replacing the file; at its end, a signal that came meanwhile ends
// the program.
struct SavingFile
{
    SavingFile() { saving.store(1); }
    ~SavingFile()
    {
        saving.store(0);
        if (const int signal = heldSignal.exchange(0))
            endAsByDefault(signal);
    }
    SavingFile(const SavingFile &) = delete;
    SavingFile &operator=(const SavingFile &) = delete;
};

// The header of a CSV file: the columns the chooser offers.
QStringList columnsOf(const QString &path, QString *error)
{
    const int fd = openForReading(path);
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(quotedLine(path), errnoText());
        return {};
    }
    GlobalParameters context;
    CsvSource source(fd, path, &context, -1);
    QStringList columns;
    if (source.open({}, QString(), 'A'))
        columns = source.columns();
    else
        *error = source.error();
    ::close(fd);
    return columns;
}

// Where the document element of a settings file lies in its bytes: from its start tag to the
// end of its end tag, or its self-closed tag. `name` is the element's, as it was read when the
// file was loaded. False when the element can't be told apart for sure; the file is then not to
// be touched.
bool findElement(const SettingsText &settings, const QByteArray &content, const QString &name,
                 int *begin, int *end)
{
    const QString &text = settings.text;
    int from = 0, to = 0;
    if (!findDocumentElement(text, &from, &to))
        return false;
    // The span read by itself must be that element, whole.
    const QString element = text.mid(from, to - from);
    if (XMLNode::parseString(element).name() != name)
        return false;
    // Where it lies in the bytes: the text before it, and the element, written in the file's
    // encoding, must be the bytes that they were read from.
    QByteArray before, bytes;
    encodeSettings(*settings.codec, text.left(from), &before);
    encodeSettings(*settings.codec, element, &bytes);
    const QByteArray read = QByteArray::fromRawData(content.constData() + settings.mark,
                                                    content.size() - settings.mark);
    if (!read.startsWith(before) || read.mid(before.size(), bytes.size()) != bytes)
        return false;
    *begin = settings.mark + before.size();
    *end = *begin + bytes.size();
    return true;
}

// What Save does not keep of the file's element, which it writes anew: the comments and
// processing instructions within it, named as the settings that the action did not take are,
// of the action `type`. Nothing for an element given on the command line, which is not saved.
QStringList notKeptBySave(const QString &file, const QByteArray &content, const QString &type)
{
    SettingsText settings;
    QString error;
    int begin = 0, end = 0;
    PassedOver within;
    if (isActionElement(file) || !decodeSettings(content, file, &settings, &error) ||
        !findDocumentElement(settings.text, &begin, &end, &within))
        return {};
    QStringList dropped;
    if (within.comments > 0)
        dropped << QStringLiteral("comments");
    if (within.instructions > 0)
        dropped << QStringLiteral("processing instructions");
    if (dropped.isEmpty())
        return {};
    return {QStringLiteral("%1: Save writes the element anew, without the %2 inside it")
                .arg(type, dropped.join(QStringLiteral(" and ")))};
}

// Writes the action's element in place of the one in its file, whose bytes must still be
// `loaded`, those it was loaded from with the element `name`; they are the saved ones then.
// What stands around the element (a declaration, comments, the final newline) stays as it is,
// byte for byte.
bool save(ActionItem &action, const QString &file, const QString &name, QByteArray *loaded,
          QString *error)
{
    if (isActionElement(file)) {
        *error = QStringLiteral("an element given on the command line can't be saved; "
                                "edit a file to keep the settings");
        return false;
    }
    XmlOutStream out;
    action.saveXML(out, QString::fromLatin1(action.getTypeName()));
    // Written, the element would not read back: the file keeps the settings it has.
    if (!out.unwritableSettings().isEmpty()) {
        *error = QStringLiteral("a character that XML cannot hold is in %1")
                     .arg(out.unwritableSettings().join(QStringLiteral(", ")));
        return false;
    }
    // Read again as it was loaded, within the same bound: another program, or another window,
    // may have written it since, and what it wrote is not to be lost.
    QByteArray content;
    if (!readBoundedFile(file, kMaxScriptOrSettingsBytes, &content, error))
        return false;
    if (content != *loaded) {
        *error = QStringLiteral("%1: changed since it was loaded; the file is left as it is")
                     .arg(quotedLine(file));
        return false;
    }
    SettingsText settings;
    if (!decodeSettings(content, file, &settings, error))
        return false;
    int begin = 0, end = 0;
    if (!findElement(settings, content, name, &begin, &end)) {
        *error = QStringLiteral("%1: the element to replace can't be told apart for sure; the "
                                "file is left as it is")
                     .arg(quotedLine(file));
        return false;
    }
    // The element alone: the line break after it is the file's own, kept or not with the rest.
    QString element = out.toQString();
    while (!element.isEmpty() && element.back().isSpace())
        element.chop(1);
    QByteArray bytes;
    QString unwritable;
    if (!encodeSettings(*settings.codec, element, &bytes, &unwritable)) {
        *error = QStringLiteral("%1: %2 cannot hold the character %3 (U+%4) of the settings; the "
                                "file is left as it is")
                     .arg(quotedLine(file), QLatin1String(settings.codec->name()), unwritable,
                          QString::number(unwritable.toUcs4().value(0), 16)
                              .toUpper()
                              .rightJustified(4, QLatin1Char('0')));
        return false;
    }
    content.replace(begin, end - begin, bytes);
    // Ends after the replacement, which removes its new file unless it has taken FILE's place.
    const SavingFile held;
    FileReplacement replacement(file);
    if (!replacement.open(error))
        return false;
    QString why;
    if (!writeAll(replacement.handle(), content.constData(), std::size_t(content.size()), nullptr,
                  &why)) {
        *error = QStringLiteral("%1: %2").arg(quotedLine(file), why);
        return false;
    }
    if (!replacement.commit(error))
        return false;
    *loaded = content;
    return true;
}

} // namespace

bool readEditFiles(const QString &action, const QString &input, EditFiles *files, QString *error)
{
    files->action = action;
    if (!readActionElement(action, &files->node, &files->source, error, &files->content))
        return false;
    files->hasInput = !input.isEmpty();
    if (files->hasInput) {
        files->columns = columnsOf(input, error);
        if (!error->isEmpty())
            return false;
    }
    return true;
}

int editAction(const Plugin &plugin, const EditFiles &files, int userMode)
{
    catchInterruptingSignals(holdWhileSaving, true);
    QString error;
    ActionItem *prototype = findPrototype(plugin, files.node, files.source, &error);
    if (!prototype) {
        reportError(error);
        return ExitFailed;
    }
    if (files.hasInput)
        MainUI::setAvailableColumns(files.columns);
    MainUI::setUserMode(MainUI::GlobalUserMode(userMode));
    MainUI::setDocumentModified(false);

    const QString &file = files.action;
    const XMLNode &node = files.node;
    QByteArray loaded = files.content;
    QStringList settingWarnings;
    std::unique_ptr<ActionItem> action(
        buildAction(plugin, *prototype, node, nullptr, &settingWarnings));
    // First, so that it is shown however many settings were not taken.
    settingWarnings =
        notKeptBySave(file, loaded, QLatin1String(action->getTypeName())) + settingWarnings;
    const QString title = QStringLiteral("%1 - %2").arg(QLatin1String(action->getTypeName()),
                                                        escapeControls(quotedLine(file)));

    // Once memory has run out in Qt, its objects are in no state to be taken apart: then the
    // program ends with the window as it is.
    QDialog window;
    try {
        window.setWindowTitle(title);
        auto *layout = new QVBoxLayout(&window);
        auto *head = new QHBoxLayout;
        auto *icon = new QLabel(&window);
        if (QPixmap *pixmap = action->getIcon(48))
            icon->setPixmap(*pixmap);
        head->addWidget(icon);
        auto *description = new QLabel(QStringLiteral("<b>%1</b><br>%2")
                                           .arg(QLatin1String(action->getTypeName()),
                                                action->getDescription().toHtmlEscaped()),
                                       &window);
        description->setWordWrap(true);
        head->addWidget(description, 1);
        layout->addLayout(head);
        if (!settingWarnings.isEmpty())
            layout->addWidget(newWarningsLine(window, settingWarnings));

        UpdateClassWidget *settings = action->createPropertiesWidget(&window);
        if (settings) {
            settings->setChangeListener([&] { MainUI::setDocumentModified(true); });
            layout->addWidget(newFormArea(window, settings), 1);
        } else {
            layout->addWidget(new QLabel(QObject::tr("This action has no settings form."), &window),
                              1);
        }

        auto *buttons = new QDialogButtonBox(
            QDialogButtonBox::Help | QDialogButtonBox::Save | QDialogButtonBox::Cancel, &window);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::helpRequested, &window,
                         [&] { showActionHelp(*action); });
        QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &window, [&] {
            if (settings)
                settings->commitPendingEdits();
            QString why;
            if (!save(*action, file, node.name(), &loaded, &why)) {
                QMessageBox::critical(&window, title,
                                      QObject::tr("Cannot save: %1").arg(escapeControls(why)));
                return;
            }
            window.accept();
        });
        pressNoButtonOnReturn(window);
        window.exec();
    } catch (const std::bad_alloc &e) {
        endOutOfMemory(e);
    }
    return ExitOk;
}
