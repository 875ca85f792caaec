#include "Commands.h"
#include "CsvTable.h"
#include "FileIo.h"
#include "FormWindow.h"
#include "Plugin.h"

#include <pelquora/MainUI.h>
#include <pelquora/UpdateClassWidget.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// The header of a CSV file: the columns the chooser offers.
QStringList columnsOf(const QString &path, QString *error)
{
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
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

// Where the document element of a settings file lies, in bytes: from its start tag to the end
// of its end tag, or its self-closed tag. The file is read one character a byte, so that an
// offset is a byte's in any encoding: the markup around the element is ASCII. False when the
// element can't be told apart for sure; the file is then not to be touched.
bool findElement(const QByteArray &content, int *begin, int *end)
{
    // A byte-order mark, which the reader of the file passes over.
    const int mark = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const QString text = QString::fromLatin1(content.constData() + mark, content.size() - mark);
    QXmlStreamReader xml(text);
    while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
    }
    if (!xml.isStartElement())
        return false;
    const QString tag = xml.qualifiedName().toString(), name = xml.name().toString();
    // Read, the start tag ends the text read so far; no '<' stands in a tag but its first.
    const int from = text.lastIndexOf(QLatin1Char('<'), int(xml.characterOffset()) - 1);
    xml.skipCurrentElement();
    const int to = int(xml.characterOffset());
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError() || from < 0)
        return false;
    // The span read by itself must be that element, whole.
    const QString element = text.mid(from, to - from);
    if (!element.startsWith(QLatin1Char('<') + tag) || !element.endsWith(QLatin1Char('>')) ||
        XMLNode::parseString(element).name() != name)
        return false;
    *begin = mark + from;
    *end = mark + to;
    return true;
}

// Writes the action's element in place of the one in its file. What stands around the element
// (a declaration, comments, the final newline) stays as it is, byte for byte.
bool save(ActionItem &action, const QString &file, QString *error)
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
    // Read again as it was loaded, within the same bound: the file may have changed since.
    QByteArray content;
    if (!readBoundedFile(file, kMaxScriptOrSettingsBytes, &content, error))
        return false;
    int begin = 0, end = 0;
    if (!findElement(content, &begin, &end)) {
        *error = QStringLiteral("%1: the element to replace can't be told apart for sure; the "
                                "file is left as it is")
                     .arg(file);
        return false;
    }
    // The element alone: the line break after it is the file's own, kept or not with the rest.
    QString element = out.toQString();
    while (!element.isEmpty() && element.back().isSpace())
        element.chop(1);
    content.replace(begin, end - begin, element.toUtf8());
    QSaveFile saveFile(file);
    if (!saveFile.open(QIODevice::WriteOnly) || saveFile.write(content) < 0 || !saveFile.commit()) {
        *error = QStringLiteral("%1: %2").arg(file, saveFile.errorString());
        return false;
    }
    return true;
}

} // namespace

int editAction(const Plugin &plugin, const QString &file, const QString &input, int userMode)
{
    QString error;
    XMLNode node;
    ActionItem *prototype = loadAction(plugin, file, &node, &error);
    if (!prototype) {
        reportError(error);
        return ExitFailed;
    }
    if (!input.isEmpty()) {
        const QStringList columns = columnsOf(input, &error);
        if (!error.isEmpty()) {
            reportError(error);
            return ExitFailed;
        }
        MainUI::setAvailableColumns(columns);
    }
    MainUI::setUserMode(MainUI::GlobalUserMode(userMode));
    MainUI::setDocumentModified(false);

    std::unique_ptr<ActionItem> action(prototype->createFromXML(node, nullptr));
    const QString title = QStringLiteral("%1 - %2").arg(QLatin1String(action->getTypeName()), file);

    QDialog window;
    window.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&window);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(&window);
    if (QPixmap *pixmap = action->getIcon(48))
        icon->setPixmap(*pixmap);
    head->addWidget(icon);
    auto *description = new QLabel(
        QStringLiteral("<b>%1</b><br>%2")
            .arg(QLatin1String(action->getTypeName()), action->getDescription().toHtmlEscaped()),
        &window);
    description->setWordWrap(true);
    head->addWidget(description, 1);
    layout->addLayout(head);

    UpdateClassWidget *settings = action->createPropertiesWidget(&window);
    if (settings) {
        settings->setChangeListener([&] { MainUI::setDocumentModified(true); });
        layout->addWidget(newFormArea(window, settings), 1);
    } else {
        layout->addWidget(new QLabel(QObject::tr("This action has no settings form."), &window), 1);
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
        if (!save(*action, file, &why)) {
            QMessageBox::critical(&window, title, QObject::tr("Cannot save: %1").arg(why));
            return;
        }
        window.accept();
    });
    pressNoButtonOnReturn(window);
    window.exec();
    return ExitOk;
}
