#pragma once
// A contraption's MIDI controllers: the preset controller and at most one
// controller per property, each made on first request. User-interface thread.
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

#include "core/patch/SWPropertyController.h"

class SWContraption;

class SWPropControllerTable {
public:
    explicit SWPropControllerTable(SWContraption& owner) : owner_(owner) {}
    // Takes every controller's sources off the server first, then deletes
    // the controllers.
    ~SWPropControllerTable();
    SWPropControllerTable(const SWPropControllerTable&) = delete;
    SWPropControllerTable& operator=(const SWPropControllerTable&) = delete;

    SWContraption& GetOwner() const { return owner_; }

    // True once the preset controller or any property controller was asked for.
    bool HasControllers() const { return presetController_ != nullptr || !controllers_.empty(); }

    // The preset controller, made on first use.
    SWPresetPropController& GetPresetController();
    // The controller of property index, made on first use; none for an index
    // outside the processor's table, a property whose minimum equals its
    // maximum, and texts and eight-value properties.
    SWPropertyController* GetController(int index);

    // The table text: the preset controller's text and a blank, or ". ";
    // then "*" when no property controller was ever made, otherwise each
    // property's controller text and a blank, or ". " for a property without.
    std::ostream& WriteToText(std::ostream& os) const;
    // Reads the table text, making the controllers it names. Trusts nothing: an
    // entry at a property that cannot have a controller is skipped, a malformed
    // entry ends the reading; both leave the stream failed. The controllers
    // read before stay; a failed entry makes no controller.
    std::istream& ReadFromText(std::istream& is);

private:
    void UnregisterAll();

    SWContraption& owner_;
    std::unique_ptr<SWPresetPropController> presetController_;
    // One slot per property index; empty until the first property controller.
    std::vector<std::unique_ptr<SWPropertyController>> controllers_;
};

std::istream& operator>>(std::istream& is, SWPropControllerTable& table);
std::ostream& operator<<(std::ostream& os, const SWPropControllerTable& table);
