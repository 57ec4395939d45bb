#pragma once
// The sound-effect database: templates, event categories and type associations. For now it reads
// no files: load always succeeds and holds nothing, step and release have nothing to do.

class SfxDatabase {
public:
    SfxDatabase();
    // Releases what load took.
    ~SfxDatabase();
    SfxDatabase(const SfxDatabase&) = delete;
    SfxDatabase& operator=(const SfxDatabase&) = delete;

    // True when the database could be loaded.
    bool load();
    // The per-frame step.
    void step();
    // Frees what load took; the database may be loaded again.
    void release();

    bool isLoaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

// Published by the constructor; null while none exists.
extern SfxDatabase* sfxDatabase;
