// An empty source for libraries made only of resources.
