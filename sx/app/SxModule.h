#pragma once

#include <QString>
#include <QStringList>

struct HostBrowsersGroup;

// The add-in module, loaded with dlopen as the suite loads it (its entry runs at load and unload).
class SxModule
{
public:
    SxModule() = default;
    ~SxModule();
    SxModule(const SxModule&) = delete;
    SxModule& operator=(const SxModule&) = delete;

    // Where libtessel.so is looked for, in order: $SX_TESSEL_MODULE, beside the sx binary, the
    // build tree's lib folder beside bin, the installed module's folder relative to bin.
    static QStringList candidatePaths();
    bool load(QString* error);
    void unload();
    bool isLoaded() const { return m_handle != nullptr; }
    QString path() const { return m_path; }

    int acceptHostMessage() const;
    // Attaches the "Extension" object to a browsers group of the host's own.
    bool attachExtension(HostBrowsersGroup* group) const;

private:
    void* symbol(const char* name) const;

    void* m_handle = nullptr;
    QString m_path;
};
