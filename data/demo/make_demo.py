#!/usr/bin/env python3
"""Writes the demo workstation: workstation.json and one LDIF file per tree.

    make_demo.py [FOLDER]

FOLDER defaults to this script's folder. Journals of earlier removals in FOLDER are
deleted, so running it again resets the demo to its first state.
"""

import json
import pathlib
import sys

FIRST = ["Anna", "Ben", "Carla", "David", "Eva", "Frank", "Grace", "Hugo", "Ines", "Jonas",
         "Karin", "Leo", "Maria", "Nils", "Olga", "Paul", "Quinn", "Rosa", "Sven", "Tina"]
LAST = ["Adams", "Berger", "Castro", "Dunn", "Eriksen", "Fischer", "Garcia", "Hall", "Ivanov",
        "Jensen", "Keller", "Lopez", "Meyer", "Novak", "Olsen", "Price", "Quist", "Reyes",
        "Schmidt", "Turner", "Ueda", "Vogel", "Walsh", "Young", "Zimmer"]


class Ldif:
    def __init__(self):
        self.records = []

    def add(self, dn, object_classes, **attributes):
        lines = [f"dn: {dn}"] + [f"objectClass: {c}" for c in object_classes]
        for name, value in attributes.items():
            values = value if isinstance(value, list) else [value]
            lines += [f"{name}: {v}" for v in values]
        self.records.append("\n".join(lines) + "\n")
        return dn

    def container(self, dn):
        kind, value = dn.split(",")[0].split("=")
        if kind == "o":
            return self.add(dn, ["top", "organization"], o=value)
        return self.add(dn, ["top", "organizationalUnit"], ou=value)

    def user(self, parent, uid, first, last):
        return self.add(f"cn={uid},{parent}", ["top", "person", "organizationalPerson",
                                              "inetOrgPerson"],
                        cn=uid, givenName=first, sn=last, uid=uid,
                        mail=f"{uid}@{parent.split('o=')[-1].lower()}.example")

    def users(self, parent, count, start):
        made = []
        for i in range(start, start + count):
            first, last = FIRST[i % len(FIRST)], LAST[(i // len(FIRST)) % len(LAST)]
            made.append(self.user(parent, f"{first[0]}{last}{i}", first, last))
        return made

    def group(self, parent, name, members):
        return self.add(f"cn={name},{parent}", ["top", "groupOfNames"], cn=name,
                        member=members)

    def printer(self, parent, name, where):
        return self.add(f"cn={name},{parent}", ["top", "printer"], cn=name,
                        description=f"Printer, {where}")

    def volume(self, parent, name, server):
        return self.add(f"cn={server}_{name},{parent}", ["top", "volume"],
                        cn=f"{server}_{name}", description=f"Volume {name} on {server}")

    def text(self):
        return "version: 1\n\n" + "\n".join(self.records)


def acme():
    ldif = Ldif()
    top = ldif.container("o=Acme")
    admin = ldif.user(top, "Admin", "Directory", "Administrator")
    ldif.volume(top, "SYS", "FS1")
    ldif.volume(top, "DATA", "FS1")
    ldif.volume(top, "SYS", "FS2")
    n = 0
    everyone = [admin]
    layout = {
        "Sales": {"East": ["Boston", "NewYork"], "West": ["Seattle", "Denver"]},
        "Engineering": {"Platform": ["Build", "Storage"], "Apps": ["Web", "Mobile"]},
        "Finance": {"Accounts": ["Payable", "Receivable"]},
        "HR": {},
    }
    for division, regions in layout.items():
        division_dn = ldif.container(f"ou={division},{top}")
        heads = ldif.users(division_dn, 3, n)
        n += 3
        ldif.printer(division_dn, f"{division}-P1", f"{division} floor")
        team = heads
        for region, sites in regions.items():
            region_dn = ldif.container(f"ou={region},{division_dn}")
            team += ldif.users(region_dn, 4, n)
            n += 4
            for site in sites:
                site_dn = ldif.container(f"ou={site},{region_dn}")
                staff = ldif.users(site_dn, 6, n)
                n += 6
                ldif.printer(site_dn, f"{site}-P1", f"{site} office")
                ldif.group(site_dn, f"{site}Staff", staff)
                team += staff
        ldif.group(division_dn, f"{division}Team", team)
        everyone += heads
    # A container with more objects than one result buffer holds.
    engineers = ldif.users("ou=Engineering,o=Acme", 320, n)
    ldif.group("ou=Engineering,o=Acme", "AllEngineers", engineers)
    ldif.group(top, "Managers", everyone)
    return ldif.text()


def borealis():
    ldif = Ldif()
    top = ldif.container("o=Borealis")
    admin = ldif.user(top, "Admin", "Directory", "Administrator")
    ldif.volume(top, "SYS", "NORTH1")
    staff = [admin]
    for unit in ["Research", "Operations"]:
        unit_dn = ldif.container(f"ou={unit},{top}")
        members = ldif.users(unit_dn, 8, len(staff) * 3)
        ldif.printer(unit_dn, f"{unit}-P1", unit)
        ldif.group(unit_dn, f"{unit}Staff", members)
        staff += members
    return ldif.text()


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent)
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "acme.ldif").write_text(acme())
    (folder / "borealis.ldif").write_text(borealis())
    for journal in folder.glob("*.journal.ldif"):
        journal.unlink()
    workstation = {
        "connections": [
            {"tree": "ACME_TREE", "user": "Admin.Acme", "primary": True},
            {"tree": "BOREALIS_TREE", "user": "Admin.Borealis"},
            {"tree": "ACME_TREE", "user": "Admin.Acme"},
        ],
        "trees": {
            "ACME_TREE": {"ldif": "acme.ldif", "defaultContext": "Sales.Acme"},
            "BOREALIS_TREE": {"ldif": "borealis.ldif", "defaultContext": "Research.Borealis"},
        },
    }
    (folder / "workstation.json").write_text(json.dumps(workstation, indent=2) + "\n")


if __name__ == "__main__":
    main()
