#pragma once
// Rebuilds saved processes by their procType. Each process class registers a maker that builds an
// empty, unregistered object of the class; types whose classes are not registered cannot be loaded.

class Process;

class ProcessFactory {
public:
    static constexpr int HighestType = 215;
    // Written as its type alone; reading it creates nothing.
    static constexpr int NothingType = 120;

    using Maker = Process* (*)();

    // Registers the maker of a type from 1 to 215 that names a class; answers false otherwise.
    static bool registerMaker(int procType, Maker maker);
    // The maker registered for the type; null when it has none.
    static Maker maker(int procType);
    // The class name of a type, null for a type without a class.
    static const char* className(int procType);
    // A new empty process of the type's class, or null when the type has no class or no maker.
    // Registration in the process table must be off.
    static Process* create(int procType);
};
