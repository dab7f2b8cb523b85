class Missing {}
