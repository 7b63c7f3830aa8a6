// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_source.h"

#include "platform/base/safe_file.h"
#include "tools/hy3tool/hy3tool_text.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Gives access by name to the files of a feed, unpacked from a zip archive through libzip or read
// from a folder. GtfsSource::open picks the kind of source by looking at the path, and fromZip
// wraps an archive in memory. Both sources build a table of lower-case names when constructed,
// answer contains from it and look names up in it on read. Each source has one Budget that sums
// over its reads, so a file read twice counts twice.
QString zipErrorText(zip_error_t* error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// Counts what a feed has handed out, so many medium files cannot add up to a huge one.
class Budget
{
public:
    void spend(const QString& what, qint64 bytes)
    {
        // The sum is kept even when it breaks the limit, so after the first refusal further reads
        // from the same source are refused as well.
        m_total += bytes;
        if (m_total > GtfsSource::kMaxTotalBytes)
            throw GtfsError(Hy3tool::tr("%1: the feed's files add up to more than %2 bytes")
                                .arg(what, QString::number(GtfsSource::kMaxTotalBytes)));
    }

private:
    qint64 m_total = 0;
};

class ZipSource final : public GtfsSource
{
public:
    /// An archive held in memory.
    ZipSource(QByteArray archive, const QString& label) : m_archive(std::move(archive)), m_label(label)
    {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to free the buffer: the bytes belong to m_archive. The
        // destructor's body discards the archive before the members are destroyed, so libzip never
        // outlives its bytes.
        open(zip_source_buffer_create(m_archive.constData(), static_cast<zip_uint64_t>(m_archive.size()), 0, &error),
             error);
    }

    /// An archive read from its file as entries are needed, so a large feed is never held whole.
    /// `file` is a regular file opened for reading.
    ZipSource(std::FILE* file, const QString& label) : m_label(label)
    {
        zip_error_t error;
        zip_error_init(&error);
        // Start 0 and length -1 cover the whole file. On success the source owns `file` and closes
        // it when it is freed; on failure the ownership stays here, hence the fclose.
        zip_source_t* source = zip_source_filep_create(file, 0, -1, &error);
        if (source == nullptr)
            std::fclose(file);
        open(source, error);
    }
    ~ZipSource() override { zip_discard(m_zip); }
    ZipSource(const ZipSource&) = delete;
    ZipSource& operator=(const ZipSource&) = delete;

    bool contains(const QString& name) const override { return m_entries.contains(name.toLower()); }

private:
    // Takes over both the source and the error object on every path. The error text is copied into
    // a QString before zip_error_fini, which may free the string it came from.
    void open(zip_source_t* source, zip_error_t& error)
    {
        if (source == nullptr) {
            const QString text = zipErrorText(&error);
            zip_error_fini(&error);
            throw GtfsError(m_label + QStringLiteral(": ") + text);
        }
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (m_zip == nullptr) {
            // libzip takes ownership of the source only when the archive opens, so a failed open
            // has to free it here.
            zip_source_free(source);
            const QString text = zipErrorText(&error);
            zip_error_fini(&error);
            throw GtfsError(Hy3tool::tr("%1: not a readable zip archive (%2)").arg(m_label, text));
        }
        zip_error_fini(&error);
        try {
            indexEntries();
        } catch (...) {
            // An exception leaves the constructor unfinished, so the destructor will not run and
            // the archive must be discarded here.
            zip_discard(m_zip);
            throw;
        }
    }

public:
    // The size, the encryption and the ratio are checked from the directory entry before memory is
    // reserved. The unpacked data is then compared with that entry, as the stated size alone
    // proves nothing.
    QByteArray read(const QString& name) override
    {
        const QString what = m_label + u'/' + name;
        const auto found = m_entries.constFind(name.toLower());
        if (found == m_entries.constEnd())
            throw GtfsError(Hy3tool::tr("%1: missing").arg(what));
        const zip_uint64_t index = *found;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, index, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0 ||
            (st.valid & ZIP_STAT_COMP_SIZE) == 0)
            throw GtfsError(Hy3tool::tr("%1: the archive's directory entry is damaged").arg(what));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE)
            throw GtfsError(Hy3tool::tr("%1: encrypted").arg(what));
        if (st.size > static_cast<zip_uint64_t>(kMaxFileBytes))
            throw GtfsError(Hy3tool::tr("%1: larger than %2 bytes").arg(what, QString::number(kMaxFileBytes)));
        // The division drops the remainder, and a packed size of 0 counts as 1. An entry of
        // 2097152 bytes packed into 10433 gives 201 and is refused; packed into 10434 it gives 200
        // and passes.
        if (st.size > static_cast<zip_uint64_t>(kRatioFreeBytes) &&
            st.size / qMax<zip_uint64_t>(st.comp_size, 1) > static_cast<zip_uint64_t>(kMaxCompressionRatio))
            throw GtfsError(Hy3tool::tr("%1: unpacks to more than %2 times its packed size")
                                .arg(what, QString::number(kMaxCompressionRatio)));
        // Spent before unpacking, so an entry that would exceed the total costs neither memory nor
        // time.
        m_budget.spend(what, static_cast<qint64>(st.size));

        zip_file_t* file = zip_fopen_index(m_zip, index, 0);
        if (file == nullptr)
            throw GtfsError(what + QStringLiteral(": ") + QString::fromLocal8Bit(zip_strerror(m_zip)));
        QByteArray bytes(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        qsizetype got = 0;
        zip_int64_t n = 0;
        // zip_fread may return fewer bytes than asked for, so the loop goes on until the buffer is
        // full, the data ends (0) or an error occurs (-1).
        while (got < bytes.size() &&
               (n = zip_fread(file, bytes.data() + got, static_cast<zip_uint64_t>(bytes.size() - got))) > 0)
            got += static_cast<qsizetype>(n);
        // Reading on to the end lets libzip check the CRC, and shows an entry longer than it says.
        char extra = 0;
        if (n >= 0 && got == bytes.size())
            n = zip_fread(file, &extra, 1);
        // The message belongs to `file`, so it is copied before the handle is closed.
        const QString reason = QString::fromLocal8Bit(zip_file_strerror(file));
        zip_fclose(file);
        if (n < 0)
            throw GtfsError(Hy3tool::tr("%1: damaged (%2)").arg(what, reason));
        // For an entry stated as 100 bytes, an end after 60 leaves got at 60, and a longer one
        // makes the extra read return 1. Both are refused, so the uninitialized buffer is returned
        // only when completely filled.
        if (got != bytes.size() || n > 0)
            throw GtfsError(Hy3tool::tr("%1: damaged (its size differs from the archive's directory)").arg(what));
        return bytes;
    }

    // Files at the top of the archive; when there are none, those of one folder (some feeds are
    // zipped with their folder).
    void indexEntries()
    {
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        if (count < 0 || count > kMaxEntries)
            throw GtfsError(Hy3tool::tr("%1: more than %2 entries").arg(m_label, QString::number(kMaxEntries)));
        QHash<QString, QHash<QString, zip_uint64_t>> byFolder;
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* raw = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
            if (raw == nullptr)
                continue;
            const QString name = QString::fromUtf8(raw);
            if (name.endsWith(u'/'))
                continue;
            const qsizetype slash = name.lastIndexOf(u'/');
            const QString folder = slash < 0 ? QString() : name.left(slash);
            // "feed/stops.txt" is kept under the folder "feed", while "a/b/stops.txt" lies two
            // levels deep and is ignored.
            if (folder.contains(u'/'))
                continue;
            byFolder[folder].insert(name.mid(slash + 1).toLower(), static_cast<zip_uint64_t>(i));
        }
        // One file at the top is enough for the folders to be ignored. With no top files and two
        // or more folders the table stays empty, so contains answers false for any name.
        if (byFolder.contains(QString()))
            m_entries = byFolder.value(QString());
        else if (byFolder.size() == 1)
            m_entries = byFolder.begin().value();
    }

private:
    QByteArray m_archive; // an archive in memory: libzip reads from these bytes as long as it lives
    QString m_label;
    zip_t* m_zip = nullptr;
    QHash<QString, zip_uint64_t> m_entries;
    Budget m_budget;
};

class FolderSource final : public GtfsSource
{
public:
    explicit FolderSource(const QString& path) : m_dir(path)
    {
        // The Hidden and System filters also list entries that are not plain files, such as a
        // FIFO. Such a name counts as present, and read then reports why it cannot be used instead
        // of the file seeming to be absent.
        for (const QString& name : m_dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            m_names.insert(name.toLower(), name);
    }

    bool contains(const QString& name) const override { return m_names.contains(name.toLower()); }

    QByteArray read(const QString& name) override
    {
        // The table restores the spelling used on disk. An unlisted name is tried as given, so the
        // error comes from the file layer and carries the full path.
        const QString path = m_dir.filePath(m_names.value(name.toLower(), name));
        QByteArray bytes;
        QString error;
        if (!SafeFile::readRegularFile(path, kMaxFileBytes, bytes, &error))
            throw GtfsError(QDir::toNativeSeparators(path) + QStringLiteral(": ") + error);
        m_budget.spend(path, bytes.size());
        return bytes;
    }

private:
    QDir m_dir;
    QHash<QString, QString> m_names;
    Budget m_budget;
};

} // namespace

std::unique_ptr<GtfsSource> GtfsSource::open(const QString& path)
{
    if (QFileInfo(path).isDir())
        return std::make_unique<FolderSource>(path);
    const QString label = QDir::toNativeSeparators(path);
    QFile file;
    QString error;
    if (!SafeFile::openRegularFile(file, path, &error))
        throw GtfsError(label + QStringLiteral(": ") + error);
    if (file.size() > kMaxArchiveBytes)
        throw GtfsError(Hy3tool::tr("%1: larger than %2 bytes").arg(label, QString::number(kMaxArchiveBytes)));
    // libzip reads the archive from its own handle on the same open file (the one whose type was
    // checked), entry by entry.
    const int fd = ::dup(file.handle());
    std::FILE* stream = fd < 0 ? nullptr : ::fdopen(fd, "rb");
    if (stream == nullptr) {
        if (fd >= 0)
            ::close(fd);
        throw GtfsError(label + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    }
    // The stream now belongs to the ZipSource, which closes it through libzip or, if no source
    // could be made, directly.
    return std::make_unique<ZipSource>(stream, label);
}

std::unique_ptr<GtfsSource> GtfsSource::fromZip(QByteArray archive, const QString& label)
{
    return std::make_unique<ZipSource>(std::move(archive), label);
}
