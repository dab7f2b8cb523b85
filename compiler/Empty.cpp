// Placeholder translation unit for a phase library that has no sources yet.
