// Stands in for a library whose folders are not written yet.
