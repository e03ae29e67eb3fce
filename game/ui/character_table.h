// The character records of the game. Placeholder until it is built.
#pragma once

class CharacterTable {
public:
    CharacterTable();
    virtual ~CharacterTable();
    CharacterTable(const CharacterTable&) = delete;
    CharacterTable& operator=(const CharacterTable&) = delete;
};
