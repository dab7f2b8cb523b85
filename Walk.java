// declares nothing
