// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_source.h"

#include "platform/base/safe_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <zip.h>

namespace {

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
        m_total += bytes;
        if (m_total > GtfsSource::kMaxTotalBytes)
            throw GtfsError(QStringLiteral("%1: the feed's files add up to more than %2 bytes")
                                .arg(what)
                                .arg(GtfsSource::kMaxTotalBytes));
    }

private:
    qint64 m_total = 0;
};

class ZipSource final : public GtfsSource
{
public:
    ZipSource(QByteArray archive, const QString& label) : m_archive(std::move(archive)), m_label(label)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source =
            zip_source_buffer_create(m_archive.constData(), static_cast<zip_uint64_t>(m_archive.size()), 0, &error);
        if (source == nullptr) {
            const QString text = zipErrorText(&error);
            zip_error_fini(&error);
            throw GtfsError(m_label + QStringLiteral(": ") + text);
        }
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (m_zip == nullptr) {
            zip_source_free(source);
            const QString text = zipErrorText(&error);
            zip_error_fini(&error);
            throw GtfsError(m_label + QStringLiteral(": not a readable zip archive (") + text + u')');
        }
        zip_error_fini(&error);
        try {
            indexEntries();
        } catch (...) {
            zip_discard(m_zip);
            throw;
        }
    }
    ~ZipSource() override { zip_discard(m_zip); }
    ZipSource(const ZipSource&) = delete;
    ZipSource& operator=(const ZipSource&) = delete;

    bool contains(const QString& name) const override { return m_entries.contains(name.toLower()); }

    QByteArray read(const QString& name) override
    {
        const QString what = m_label + u'/' + name;
        const auto found = m_entries.constFind(name.toLower());
        if (found == m_entries.constEnd())
            throw GtfsError(what + QStringLiteral(": missing"));
        const zip_uint64_t index = *found;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, index, 0, &st) != 0 || (st.valid & ZIP_STAT_SIZE) == 0 ||
            (st.valid & ZIP_STAT_COMP_SIZE) == 0)
            throw GtfsError(what + QStringLiteral(": the archive's directory entry is damaged"));
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE)
            throw GtfsError(what + QStringLiteral(": encrypted"));
        if (st.size > static_cast<zip_uint64_t>(kMaxFileBytes))
            throw GtfsError(what + QStringLiteral(": larger than %1 bytes").arg(kMaxFileBytes));
        if (st.size > static_cast<zip_uint64_t>(kRatioFreeBytes) &&
            st.size / qMax<zip_uint64_t>(st.comp_size, 1) > static_cast<zip_uint64_t>(kMaxCompressionRatio))
            throw GtfsError(
                what + QStringLiteral(": unpacks to more than %1 times its packed size").arg(kMaxCompressionRatio));
        m_budget.spend(what, static_cast<qint64>(st.size));

        zip_file_t* file = zip_fopen_index(m_zip, index, 0);
        if (file == nullptr)
            throw GtfsError(what + QStringLiteral(": ") + QString::fromLocal8Bit(zip_strerror(m_zip)));
        QByteArray bytes(static_cast<qsizetype>(st.size), Qt::Uninitialized);
        qsizetype got = 0;
        zip_int64_t n = 0;
        while (got < bytes.size() &&
               (n = zip_fread(file, bytes.data() + got, static_cast<zip_uint64_t>(bytes.size() - got))) > 0)
            got += static_cast<qsizetype>(n);
        // Reading on to the end lets libzip check the CRC, and shows an entry longer than it says.
        char extra = 0;
        if (n >= 0 && got == bytes.size())
            n = zip_fread(file, &extra, 1);
        const QString reason = QString::fromLocal8Bit(zip_file_strerror(file));
        zip_fclose(file);
        if (n < 0)
            throw GtfsError(what + QStringLiteral(": damaged (") + reason + u')');
        if (got != bytes.size() || n > 0)
            throw GtfsError(what + QStringLiteral(": damaged (its size differs from the archive's directory)"));
        return bytes;
    }

private:
    // Files at the top of the archive; when there are none, those of one folder (some feeds are
    // zipped with their folder).
    void indexEntries()
    {
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        if (count < 0 || count > kMaxEntries)
            throw GtfsError(m_label + QStringLiteral(": more than %1 entries").arg(kMaxEntries));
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
            if (folder.contains(u'/'))
                continue;
            byFolder[folder].insert(name.mid(slash + 1).toLower(), static_cast<zip_uint64_t>(i));
        }
        if (byFolder.contains(QString()))
            m_entries = byFolder.value(QString());
        else if (byFolder.size() == 1)
            m_entries = byFolder.begin().value();
    }

    QByteArray m_archive; // libzip reads from these bytes; they live as long as the archive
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
        for (const QString& name : m_dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            m_names.insert(name.toLower(), name);
    }

    bool contains(const QString& name) const override { return m_names.contains(name.toLower()); }

    QByteArray read(const QString& name) override
    {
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
    QByteArray archive;
    QString error;
    if (!SafeFile::readRegularFile(path, kMaxArchiveBytes, archive, &error))
        throw GtfsError(QDir::toNativeSeparators(path) + QStringLiteral(": ") + error);
    return fromZip(std::move(archive), QDir::toNativeSeparators(path));
}

std::unique_ptr<GtfsSource> GtfsSource::fromZip(QByteArray archive, const QString& label)
{
    return std::make_unique<ZipSource>(std::move(archive), label);
}
