// Inspectors of virtual machines and managed disks.
#include "core/discovery/document_reader.h"
#include "core/discovery/inspector.h"

namespace vantrel::discovery {

using namespace doc;

namespace {

// Takes the first status whose code starts with the prefix and returns the rest:
// "PowerState/running" gives "running", while a "ProvisioningState/succeeded" entry is skipped. A
// document without an instance view has an empty list here and ends at "unknown".
std::string power_state(const Json& p) {
    constexpr std::string_view kPrefix = "PowerState/";
    for (const Json& status : list(p, {"instanceView", "statuses"})) {
        const auto code = text(status, {"code"});
        if (code && code->starts_with(kPrefix)) return code->substr(kPrefix.size());
    }
    return "unknown";
}

// The LUN may come as a number or a text. dump() turns the number 0 into "0", but would put quotes
// around a text, so a text is taken as it is.
std::string lun_text(const Json& disk) {
    const Json* lun = at(disk, {"lun"});
    if (!lun || lun->is_null()) return "";
    return lun->is_string() ? lun->get<std::string>() : lun->dump();
}

InspectionResult inspect_virtual_machine(const Json& document) {
    InspectionResult r;
    const Json& p = properties(document);
    // The list itself is kept, not just the ids found in it: the warning and nicCount go by its
    // entries, and an entry without an id counts there although it yields no relationship.
    const Json& nics = list(p, {"networkProfile", "networkInterfaces"});
    for (const Json& nic : nics)
        relate(r, text(nic, {"id"}), "uses", "VM attached NIC");
    relate(r, text(p, {"storageProfile", "osDisk", "managedDisk", "id"}), "uses", "VM OS disk");
    const Json& data_disks = list(p, {"storageProfile", "dataDisks"});
    for (const Json& disk : data_disks)
        relate(r, text(disk, {"managedDisk", "id"}), "uses",
               "VM data disk (LUN " + lun_text(disk) + ")");
    // Held in a variable because it is used twice, for the relationship and for hasAvailabilitySet
    // below.
    const auto availability_set = text(p, {"availabilitySet", "id"});
    relate(r, availability_set, "member_of", "VM in availability set");
    if (nics.empty()) r.warnings.emplace_back("VM has no network interfaces attached");

    Json& out = r.normalizedProperties;
    copy(out, "vmSize", p, {"hardwareProfile", "vmSize"});
    copy(out, "osType", p, {"storageProfile", "osDisk", "osType"});
    copy(out, "osDiskSizeGB", p, {"storageProfile", "osDisk", "diskSizeGB"});
    copy(out, "osDiskCaching", p, {"storageProfile", "osDisk", "caching"});
    copy(out, "osPublisher", p, {"storageProfile", "imageReference", "publisher"});
    copy(out, "osOffer", p, {"storageProfile", "imageReference", "offer"});
    copy(out, "osSku", p, {"storageProfile", "imageReference", "sku"});
    out["dataDiskCount"] = data_disks.size();
    out["nicCount"] = nics.size();
    copy(out, "computerName", p, {"osProfile", "computerName"});
    copy(out, "adminUsername", p, {"osProfile", "adminUsername"});
    copy(out, "provisioningState", p, {"provisioningState"});
    // Written in every case, with "unknown" when no power status was found, unlike the copied
    // members around it, which are left out when absent.
    out["powerState"] = power_state(p);
    copy_or(out, "bootDiagnosticsEnabled", p, {"diagnosticsProfile", "bootDiagnostics", "enabled"},
            false);
    out["hasAvailabilitySet"] = availability_set.has_value();
    return r;
}

InspectionResult inspect_managed_disk(const Json& document) {
    InspectionResult r;
    const Json& p = properties(document);
    // managedBy is read from the top level of the document, as sku is below, not from properties.
    // Its presence decides between the relationship and the warning, and also gives isAttached.
    const auto owner = text(document, {"managedBy"});
    if (owner)
        relate(r, owner, "attached_to", "Disk attached to VM");
    else
        r.warnings.emplace_back("Unattached managed disk, possibly orphaned");
    Json& out = r.normalizedProperties;
    copy(out, "diskSizeGB", p, {"diskSizeGB"});
    copy(out, "diskState", p, {"diskState"});
    copy(out, "skuName", document, {"sku", "name"});
    copy(out, "skuTier", document, {"sku", "tier"});
    // The null fallback keeps the osType key in the output for a disk that names no operating
    // system.
    copy_or(out, "osType", p, {"osType"}, nullptr);
    copy(out, "timeCreated", p, {"timeCreated"});
    out["isAttached"] = owner.has_value();
    copy_or(out, "encryption", p, {"encryption", "type"}, "none");
    copy(out, "networkAccessPolicy", p, {"networkAccessPolicy"});
    return r;
}

} // namespace

// The type is written in lower case, as supportedTypes requires; a mixed-case entry would break
// that rule.
Inspector virtual_machine_inspector() {
    return {"virtual machine", {"microsoft.compute/virtualmachines"}, inspect_virtual_machine};
}
Inspector managed_disk_inspector() {
    return {"managed disk", {"microsoft.compute/disks"}, inspect_managed_disk};
}

} // namespace vantrel::discovery
