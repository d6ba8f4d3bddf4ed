#pragma once
// The auxiliary ports as contraption types: "AuxOut1".."AuxOut7" (output
// ports 1..7) and "AuxIn1".."AuxIn7" (input ports 1..7), category
// "Input / Output", no editor. Each type exists at most once at a time: its
// maker claims the port's pooled processor, and the contraption gives the
// port back when it goes.
#include <vector>

#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionMaker.h"

// A maker of one auxiliary port (k = 1..7).
class SWAuxInMaker : public SWContraptionMaker {
public:
    explicit SWAuxInMaker(int port);
    bool CanCreate() const override;
    SWContraption* CreateContraption(std::string_view requestedName) override;
    int GetPort() const { return port_; }

private:
    int port_;
};

class SWAuxOutMaker : public SWContraptionMaker {
public:
    explicit SWAuxOutMaker(int port);
    bool CanCreate() const override;
    SWContraption* CreateContraption(std::string_view requestedName) override;
    int GetPort() const { return port_; }

private:
    int port_;
};

// The contraptions: their port goes back to the pool before the contraption
// itself goes.
class SWAuxInContraption : public SWContraption {
public:
    SWAuxInContraption(SWContraptionMaker& maker, std::string_view name, MGSignalProcessor* processor, int port);
    ~SWAuxInContraption() override;
    int GetPort() const { return port_; }

private:
    int port_;
};

class SWAuxOutContraption : public SWContraption {
public:
    SWAuxOutContraption(SWContraptionMaker& maker, std::string_view name, MGSignalProcessor* processor, int port);
    ~SWAuxOutContraption() override;
    int GetPort() const { return port_; }

private:
    int port_;
};

// In the New menu's order: AuxOut1..AuxOut7, then AuxIn1..AuxIn7.
const std::vector<SWContraptionMaker*>& AuxOutMakers();
const std::vector<SWContraptionMaker*>& AuxInMakers();
